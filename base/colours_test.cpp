#include "base/colours.h"

#include <gtest/gtest.h>

namespace nox {
namespace {

struct CodeCase {
  int foreground;
  int background;
  const char* code;
};

// The codes the caller's line and the setup screens have always sent; the
// PC's colour order is not ANSI's, so every hue is checked.
constexpr CodeCase kCodes[] = {
    {pcLightGreen, pcBlack, "\x1b[1;32;40m"}, {pcLightCyan, pcBlack, "\x1b[1;36;40m"},
    {pcLightRed, pcBlack, "\x1b[1;31;40m"},   {pcYellow, pcBlack, "\x1b[1;33;40m"},
    {pcWhite, pcBlack, "\x1b[1;37;40m"},      {pcCyan, pcBlack, "\x1b[0;36;40m"},
    {pcMagenta, pcBlack, "\x1b[0;35;40m"},    {pcBlue, pcLightGrey, "\x1b[0;34;47m"},
    {pcLightBlue, pcBlue, "\x1b[1;34;44m"},   {pcDarkGrey, pcGreen, "\x1b[1;30;42m"},
    {pcBrown, pcRed, "\x1b[0;33;41m"},        {pcLightMagenta, pcCyan, "\x1b[1;35;46m"},
};

TEST(Colours, PcColourCodesByHueAndBrightness) {
  for (const CodeCase& c : kCodes) {
    EXPECT_EQ(pcColourCode(c.foreground, c.background).view(), c.code)
        << "foreground " << c.foreground << " on " << c.background;
  }
}

static_assert(pcColourCode(pcWhite, pcBlack).view() == "\x1b[1;37;40m", "usable in tables");

TEST(Colours, EscapesAreBuiltFromTheirParameters) {
  using namespace ansi;
  EXPECT_EQ(sgr({reset, bold, foreground(AnsiColour::cyan), background(AnsiColour::blue)}),
            "\x1b[0;1;36;44m");
  EXPECT_EQ(sgr({foreground(AnsiColour::white)}), "\x1b[37m");
  EXPECT_EQ(sgr({reset}), "\x1b[0m");
  EXPECT_EQ(cursorRight(7), "\x1b[7C");
  EXPECT_EQ(cursorRight(12), "\x1b[12C");
}

}  // namespace
}  // namespace nox
