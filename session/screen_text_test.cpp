#include "session/screen_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session_fixture.h"

namespace nox {
namespace {

using namespace paint;
using testing::SessionFixture;

// Rows with every turn the drawing takes: columns reached and passed, empty
// fragments in the middle and at the end, a plain last fragment that goes
// with the line end and a coloured one that does not, code page bytes as
// they are, UTF-8 turned into them, empty rows.
constexpr auto kRows = [] {
  return std::array{
      line({at(5, red("█▀▀█")), at(10, white("Menu")), at(12, red("▀"))}),
      line({}),
      line({plain("   ")}),
      line({white("a"), {}, red("b"), {}, {}}),
      line({at(3, plain("plain, last"))}),
      line({at(30, yellow("╔═╗")), at(2, plain("behind the column"))}),
      line({pcBytes(white("\x82\xC9\x01")), at(20, green("é"))}),
  };
};
constexpr auto kDrawing = drawing(kRows);

struct Drawn {
  std::string line;
  std::vector<std::string> rows;
  std::vector<int> colours;  // of the first cell of each row
};

template <typename Draw>
Drawn drawnBy(bool colour, Draw draw) {
  SessionFixture f;
  f.remoteCaller(colour);
  draw(f.session);
  Drawn d{f.serial.sent, {}, {}};
  for (int r = 1; r <= 8; ++r) {
    d.rows.push_back(f.console.row(r));
    d.colours.push_back(f.console.screen().attributeAt(r, 5));
  }
  return d;
}

// The compiler's bytes are the bytes each row sends when drawn as the door
// runs, for a colour caller and a mono one alike.
TEST(Drawing, SendsWhatItsRowsSendWhenDrawnOneByOne) {
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "mono");
    const Drawn made = drawnBy(colour, [](Session& s) { drawRows(s, kDrawing); });
    const Drawn oneByOne = drawnBy(colour, [](Session& s) {
      for (const Row& row : kRows()) drawRow(s, row);
    });
    EXPECT_EQ(made.line, oneByOne.line);
    EXPECT_EQ(made.rows, oneByOne.rows);
    EXPECT_EQ(made.colours, oneByOne.colours);
  }
  EXPECT_EQ(kDrawing.rows, kRows().size());
}

TEST(Drawing, FragmentsStandAtTheirColumnsInTheirBytes) {
  const Drawn made = drawnBy(false, [](Session& s) { drawRows(s, kDrawing); });
  EXPECT_EQ(made.line.substr(0, made.line.find("\r\n")), "    \xDB\xDF\xDF\xDB Menu\xDF");
  EXPECT_EQ(made.rows[5], std::string(29, ' ') + "\xC9\xCD\xBB" + "behind the column");
  EXPECT_EQ(made.rows[6], "\x82\xC9\x01" + std::string(16, ' ') + "\x82");
}

}  // namespace
}  // namespace nox
