// The instructions file: its record reading and the viewer.
#include "game/instructions.h"

#include <fstream>
#include <iterator>

#include "base/door_failure.h"
#include "game/game_fixture.h"

namespace nox::testing {
namespace {

using Records = std::vector<InstructionRecord>;

}  // namespace
}  // namespace nox::testing

namespace nox {
void PrintTo(const InstructionRecord& r, std::ostream* os) {
  *os << "{\"" << r.text << "\", \"" << r.colourCode << "\"}";
}
}  // namespace nox

namespace nox::testing {
namespace {

TEST(ParseInstructions, FieldsTakenTwoAtATime) {
  struct Case {
    const char* name;
    std::string_view file;
    Records expected;
  };
  const Case cases[] = {
      {"well formed",
       "\"Hello there\",15\r\n\"World\",10\r\n",
       {{"Hello there", "15"}, {"World", "10"}}},
      {"quoted comma", "\"Robin, the Boy Wonder\",14\r\n", {{"Robin, the Boy Wonder", "14"}}},
      {"unquoted comma puts the rest out of step",
       "Pow, bam,14\r\nnext,15\r\n",
       {{"Pow", "bam"}, {"14", "next"}, {"15", ""}}},
      {"blanks around", "   Hi there   ,  15  \r\n", {{"Hi there", "15"}}},
      {"after the closing quote ignored", "\"x\" junk,15 \r\n", {{"x", "15"}}},
      {"a line end also separates", "alone\r\n11\r\n", {{"alone", "11"}}},
      {"bare line feeds", "a,10\nb,11\n", {{"a", "10"}, {"b", "11"}}},
      {"empty and blank lines hold no field",
       "a,10\r\n\r\n   \r\nb,11\r\n",
       {{"a", "10"}, {"b", "11"}}},
      {"empty code after a comma", "a,\r\nb,11", {{"a", ""}, {"b", "11"}}},
      {"trailing comma at the end", "a,", {{"a", ""}}},
      {"quoted code", "a,\"15\"\r\n", {{"a", "15"}}},
      {"codes stay texts", "a,010\r\nb,7\r\n", {{"a", "010"}, {"b", "7"}}},
      {"ends in the middle of a record", "a,10\r\nlast", {{"a", "10"}, {"last", ""}}},
      {"an open quote ends with its line", "\"open,15\r\nb,10\r\n", {{"open,15", "b"}, {"10", ""}}},
      {"control Z ends the file",
       "a,10\r\n\x1a"
       "b,11\r\n",
       {{"a", "10"}}},
      {"empty file", "", {}},
      {"page break", "\"@\",0\r\n@,15\r\n", {{"@", "0"}, {"@", "15"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseInstructions(c.file), c.expected) << c.name;
}

class InstructionsTest : public GameTest {
 protected:
  TempDir dir;
};

TEST_F(InstructionsTest, CodesPickTheColourAnyOtherCodeGivesABlankLine) {
  dir.write("nox.txt",
            "green,10\r\ncyan,11\r\nred,12\r\nyellow,14\r\nwhite,15\r\nmagenta,13\r\n"
            "grey,7\r\nzero,010\r\nnone,\r\nlast\r\n");
  keys("\r");
  showInstructions(g);
  const std::pair<const char*, int> shown[] = {
      {"green", 10}, {"cyan", 11}, {"red", 12}, {"yellow", 14}, {"white", 15}};
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(row(r), shown[r - 1].first);
    EXPECT_EQ(fx.console.screen().attributeAt(r, 1) & 0x0F, shown[r - 1].second);
  }
  for (int r = 6; r <= 10; ++r) EXPECT_EQ(row(r), "") << r;
  EXPECT_EQ(row(12), "                         Press [ENTER] to continue...");
  EXPECT_TRUE(fx.console.scriptDone());
}

TEST_F(InstructionsTest, PageBreakPausesAndClearsWhateverItsCode) {
  dir.write("nox.txt", "\"first page\",15\r\n\"@\",99\r\n\"second page\",14\r\n");
  fx.remoteCaller();
  keys("\r\r");
  showInstructions(g);
  EXPECT_EQ(row(1), "second page");
  EXPECT_EQ(occurrences(fx.serial.sent, "Press ["), 2u);
  EXPECT_EQ(occurrences(fx.serial.sent, "\x1b[2J"), 2u);
  EXPECT_LT(fx.serial.sent.find("first page"), fx.serial.sent.find("Press ["));
  EXPECT_EQ(fx.serial.sent.find('@'), std::string::npos);
}

TEST_F(InstructionsTest, EmptyFileShowsOnlyThePause) {
  dir.write("nox.txt", "");
  keys("\r");
  showInstructions(g);
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(row(2), "                         Press [ENTER] to continue...");
}

TEST_F(InstructionsTest, MissingFileGoesToTheErrorTrap) {
  try {
    showInstructions(g);
    FAIL() << "no failure";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.errorNumber, 53);
  }
}

TEST_F(InstructionsTest, ShippedFileExplainsTheGameInPages) {
  const std::string shipped = std::string(NOX_SOURCE_DIR) + "/data/nox.txt";
  std::ifstream in(shipped, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1) << "DOS line ends";
  int pages = 1, linesOnPage = 0, longest = 0;
  for (const InstructionRecord& r : parseInstructions(bytes)) {
    if (r.text == "@") {
      ++pages;
      linesOnPage = 0;
      continue;
    }
    ++linesOnPage;
    longest = std::max(longest, linesOnPage);
    EXPECT_LE(r.text.size(), 79u) << r.text;
    EXPECT_TRUE(r.colourCode == "0" || r.colourCode == "10" || r.colourCode == "11" ||
                r.colourCode == "12" || r.colourCode == "14" || r.colourCode == "15")
        << r.text;
  }
  EXPECT_GE(pages, 2);
  EXPECT_LE(longest, 20) << "a page and its pause fit the 23-row window";
}

}  // namespace
}  // namespace nox::testing
