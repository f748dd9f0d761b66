#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nox {
namespace {

std::string repeat(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

// Rows 1..n of the model, trailing blanks dropped.
std::vector<std::string> topRows(const TextScreen& s, int n) {
  std::vector<std::string> rows;
  for (int r = 1; r <= n; ++r) rows.push_back(s.rowTextTrimmed(r));
  return rows;
}

struct WriteCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> rows;  // rows 1..rows.size()
  int cursorRow;
  int cursorCol;
};
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

class TextScreenWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TextScreenWrite, GoldenRowsAndCursor) {
  const WriteCase& c = GetParam();
  TextScreen s;
  s.write(c.bytes);
  EXPECT_EQ(topRows(s, static_cast<int>(c.rows.size())), c.rows);
  EXPECT_EQ(s.cursorRow(), c.cursorRow);
  EXPECT_EQ(s.cursorCol(), c.cursorCol);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextScreenWrite,
    ::testing::Values(
        WriteCase{"plain", "HELLO", {"HELLO", ""}, 1, 6},
        WriteCase{"wrapAfterColumn80", repeat('A', 80) + "BCD", {repeat('A', 80), "BCD", ""}, 2, 4},
        WriteCase{"col80LeavesWrapPending", repeat('A', 80), {repeat('A', 80), ""}, 1, 80},
        WriteCase{"lineEndAfterCol80MovesOneRow",
                  repeat('A', 80) + "\r\nX",
                  {repeat('A', 80), "X", ""},
                  2,
                  2},
        WriteCase{"crLfIsOneLineEnd", "A\r\nB", {"A", "B", ""}, 2, 2},
        WriteCase{"crAloneEndsLine", "A\rB", {"A", "B", ""}, 2, 2},
        WriteCase{"lfAloneEndsLine", "A\nB", {"A", "B", ""}, 2, 2},
        WriteCase{"lfCrIsTwoLineEnds", "A\n\rB", {"A", "", "B"}, 3, 2},
        WriteCase{"twoLineFeedsTwoRows", "A\n\nB", {"A", "", "B"}, 3, 2},
        WriteCase{"byte29StepsBack", "ABC\x1dX", {"ABX"}, 1, 4},
        WriteCase{"byte29StopsAtColumn1", "\x1d\x1dX", {"X"}, 1, 2},
        WriteCase{
            "byte29FromPendingWrap", repeat('A', 80) + "\x1dZ", {repeat('A', 79) + "Z", ""}, 1, 80},
        WriteCase{
            "eraseAtColumn80", repeat('A', 80) + "\x1d \x1dX", {repeat('A', 79) + "X", ""}, 1, 80},
        WriteCase{"eraseLikeBackspace",
                  "12\x1d \x1d"
                  "5",
                  {"15"},
                  1,
                  3},
        WriteCase{"bellIsSilent", "A\aB", {"AB"}, 1, 3},
        WriteCase{"controlAndHighBytesAreGlyphs",
                  std::string("\x01\xdb\x00", 3),
                  {std::string("\x01\xdb\x00", 3)},
                  1,
                  4}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TextScreen, StartsBlankLightGreyWithCursorHome) {
  TextScreen s;
  for (int r = 1; r <= kScreenRows; ++r) EXPECT_EQ(s.rowText(r), repeat(' ', 80));
  EXPECT_EQ(s.attributeAt(25, 80), 0x07);
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 1);
  EXPECT_TRUE(s.cursorVisible());
  EXPECT_EQ(s.windowBottom(), 25);
}

// The door's play layout: a window of rows 1..23 above two status rows.
class PlayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    s.setColour(15, 1);
    s.moveCursor(24, 1);
    s.write("STATUS ONE");
    s.moveCursor(25, 1);
    s.write("STATUS TWO");
    s.setWindow(23);
    s.setColour(10, 0);
  }
  void expectStatusRowsUntouched() {
    EXPECT_EQ(s.rowTextTrimmed(24), "STATUS ONE");
    EXPECT_EQ(s.rowTextTrimmed(25), "STATUS TWO");
    EXPECT_EQ(s.attributeAt(24, 1), 0x1F);
    EXPECT_EQ(s.attributeAt(25, 80), 0x07);
  }
  TextScreen s;
};

TEST_F(PlayWindow, LineEndsBelowRow23ScrollOnlyTheWindow) {
  for (int i = 1; i <= 30; ++i) s.write("LINE " + std::to_string(i) + "\r\n");
  // Line 30's line end scrolled too: the window shows lines 9..30 and a blank row 23.
  EXPECT_EQ(s.rowTextTrimmed(1), "LINE 9");
  EXPECT_EQ(s.rowTextTrimmed(22), "LINE 30");
  EXPECT_EQ(s.rowTextTrimmed(23), "");
  EXPECT_EQ(s.cursorRow(), 23);
  EXPECT_EQ(s.cursorCol(), 1);
  // The scrolled-in row is blank in the colour current at the scroll.
  EXPECT_EQ(s.attributeAt(23, 40), 0x0A);
  expectStatusRowsUntouched();
}

TEST_F(PlayWindow, WrapOnLastWindowRowScrolls) {
  s.moveCursor(23, 1);
  s.write(repeat('W', 80));
  EXPECT_EQ(s.cursorRow(), 23);
  s.write("XY");
  EXPECT_EQ(s.rowTextTrimmed(22), repeat('W', 80));
  EXPECT_EQ(s.rowTextTrimmed(23), "XY");
  expectStatusRowsUntouched();
}

TEST_F(PlayWindow, ClearWindowBlanksOnlyTheWindowInCurrentColour) {
  s.write("TEXT");
  s.setColour(14, 1);
  s.clearWindow();
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(s.rowTextTrimmed(r), "") << r;
  EXPECT_EQ(s.attributeAt(1, 1), 0x1E);
  EXPECT_EQ(s.attributeAt(23, 80), 0x1E);
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 1);
  expectStatusRowsUntouched();
}

TEST_F(PlayWindow, WritingOnAStatusRowNeverScrollsTheWindow) {
  s.moveCursor(1, 1);
  s.write("TOP");
  s.moveCursor(25, 76);
  s.write("ABCDE");  // up to column 80, wrap pending
  s.write("F\r\n");
  EXPECT_EQ(s.rowTextTrimmed(1), "TOP");
  EXPECT_EQ(s.rowTextTrimmed(25), "FTATUS TWO" + repeat(' ', 65) + "ABCDE");
  EXPECT_EQ(s.cursorRow(), 25);
}

// The status line fills row 24 to column 80 and ends the line: the next row
// is 25, and nothing scrolls.
TEST(TextScreen, FullStatusRowThenLineEndLandsOnRow25) {
  TextScreen s;
  s.write("TOP ROW");
  s.setColour(15, 1);
  s.moveCursor(24, 1);
  s.write(repeat('S', 75) + " 999 ");
  EXPECT_EQ(s.cursorCol(), 80);
  s.newLine();
  EXPECT_EQ(s.cursorRow(), 25);
  EXPECT_EQ(s.cursorCol(), 1);
  s.write("ROW 25");
  EXPECT_EQ(s.rowTextTrimmed(1), "TOP ROW");
  EXPECT_EQ(s.rowText(24), repeat('S', 75) + " 999 ");
  EXPECT_EQ(s.rowTextTrimmed(25), "ROW 25");
}

TEST(TextScreen, ColoursAndAttributeReadBack) {
  TextScreen s;
  s.setColour(12, 0);
  s.write("R");
  s.setColour(15, 1);
  s.write("W");
  s.setAttribute(0x4E);
  s.write("Y");
  EXPECT_EQ(s.attributeAt(1, 1), 0x0C);
  EXPECT_EQ(s.attributeAt(1, 2), 0x1F);
  EXPECT_EQ(s.attributeAt(1, 3), 0x4E);
  EXPECT_EQ(s.attributeAt(1, 4), 0x07);
  EXPECT_EQ(s.attribute(), 0x4E);
  // Out-of-range colours keep to the PC's 16 on 8.
  s.setColour(31, 9);
  EXPECT_EQ(s.attribute(), 0x1F);
}

TEST(TextScreen, CursorMovesClampAndWindowSetHomesCursor) {
  TextScreen s;
  s.moveCursor(0, 99);
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 80);
  s.moveCursor(40, -3);
  EXPECT_EQ(s.cursorRow(), 25);
  EXPECT_EQ(s.cursorCol(), 1);
  s.setWindow(30);
  EXPECT_EQ(s.windowBottom(), 25);
  s.setWindow(23);
  EXPECT_EQ(s.windowBottom(), 23);
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 1);
  s.showCursor(false);
  EXPECT_FALSE(s.cursorVisible());
}

TEST(TextScreen, MoveCursorCancelsPendingWrap) {
  TextScreen s;
  s.write(repeat('A', 80));
  s.moveCursor(1, 80);
  s.write("B");
  EXPECT_EQ(s.rowText(1), repeat('A', 79) + "B");
  EXPECT_EQ(s.rowTextTrimmed(2), "");
}

TEST(TextScreen, ReadsOffTheScreenAreBlank) {
  TextScreen s;
  s.setColour(15, 4);
  s.write("X");
  EXPECT_EQ(s.charAt(0, 1), ' ');
  EXPECT_EQ(s.charAt(26, 1), ' ');
  EXPECT_EQ(s.attributeAt(1, 81), 0x07);
  EXPECT_EQ(s.rowText(0), repeat(' ', 80));
}

TEST(TextScreen, VersionGrowsOnEveryChange) {
  TextScreen s;
  std::uint64_t last = s.version();
  auto changed = [&] {
    const bool grew = s.version() > last;
    last = s.version();
    return grew;
  };
  s.write("A");
  EXPECT_TRUE(changed());
  s.newLine();
  EXPECT_TRUE(changed());
  s.setColour(1, 2);
  EXPECT_TRUE(changed());
  s.moveCursor(3, 3);
  EXPECT_TRUE(changed());
  s.showCursor(false);
  EXPECT_TRUE(changed());
  s.clearWindow();
  EXPECT_TRUE(changed());
  s.setWindow(23);
  EXPECT_TRUE(changed());
  (void)s.rowText(1);
  EXPECT_FALSE(changed());
}

}  // namespace
}  // namespace nox
