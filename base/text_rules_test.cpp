#include "base/text_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace nox {
namespace {

TEST(NumberText, BlankBeforeZeroAndUpMinusBelow) {
  EXPECT_EQ(numberText(1000), " 1000");
  EXPECT_EQ(numberText(-250), "-250");
  EXPECT_EQ(numberText(0), " 0");
  EXPECT_EQ(numberText(std::numeric_limits<long long>::min()), "-9223372036854775808");
}

struct LeadingCase {
  const char* text;
  double value;
};

TEST(LeadingNumber, ReadsOnlyTheNumberAtTheStart) {
  const LeadingCase cases[] = {
      {" 12.5x", 12.5}, {"-3", -3},          {"1.2.3", 1.2}, {"x", 0},
      {"", 0},          {"+7", 7},           {"   45", 45},  {"-", 0},
      {".5", 0.5},      {"7.", 7},           {"COM1", 0},    {"1e3", 1},
      {"0x10", 0},      {"  -0.25 ", -0.25}, {"- 4", 0},     {"\t5", 0},
      {"12 34", 12},
  };
  for (const LeadingCase& c : cases) {
    EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(LeadingNumber, HugeDigitRunsStayFinite) {
  const std::string digits(400, '9');
  EXPECT_GT(leadingNumber(digits), 1e300);
  // Whatever the reading, turning it into a door integer must stay in range.
  EXPECT_EQ(clamp16(roundHalfEven(leadingNumber(digits))), 32767);
  EXPECT_EQ(clamp16(roundHalfEven(leadingNumber("-" + digits))), -32768);
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const std::pair<double, long long> cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4, 2},
      {2.6, 3},
      {-2.6, -3},
      {43, 43},
      // Around 2^52, where doubles stop having halves.
      {4503599627370495.5, 4503599627370496},
      {-4503599627370494.5, -4503599627370494},
      {4503599627370497.0, 4503599627370497},
      {-9007199254740994.0, -9007199254740994},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(roundHalfEven(value), expected) << value;
  }
}

TEST(RoundHalfEven, OutOfRangeValuesSaturate) {
  EXPECT_EQ(roundHalfEven(1e300), std::numeric_limits<long long>::max());
  EXPECT_EQ(roundHalfEven(-1e300), std::numeric_limits<long long>::min());
  EXPECT_EQ(roundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(Clamp16, KeepsTheSigned16BitRange) {
  EXPECT_EQ(clamp16(32767), 32767);
  EXPECT_EQ(clamp16(32768), 32767);
  EXPECT_EQ(clamp16(-32768), -32768);
  EXPECT_EQ(clamp16(-32769), -32768);
  EXPECT_EQ(clamp16(70000), 32767);
  EXPECT_EQ(clamp16(-2), -2);
}

TEST(Trim, OnlyByte32CountsAsABlank) {
  EXPECT_EQ(trimBlanks("  John  Smith  "), "John  Smith");
  EXPECT_EQ(trimBlanks("   "), "");
  EXPECT_EQ(trimBlanks("\tx\t"), "\tx\t");
  EXPECT_EQ(trimLeadingBlanks("  0 "), "0 ");
  EXPECT_EQ(trimLeadingBlanks(" "), "");
}

TEST(UpperCase, TouchesLettersAToZOnly) {
  EXPECT_EQ(upperCase("gap"), "GAP");
  EXPECT_EQ(upperCase(" Local 1!"), " LOCAL 1!");
  EXPECT_EQ(upperCase("caf\xe9"), "CAF\xe9");
}

TEST(MakeNameSafe, DropsControlsTurnsQuotesAndCutsButKeepsBlanks) {
  const std::string longest(kLongestName, 'x');
  const std::pair<std::string, std::string> cases[] = {
      {"John Smith", "John Smith"},
      {"JOHN ", "JOHN "},
      {" SMITH", " SMITH"},
      {"Jo\"hn\"", "Jo'hn'"},
      {std::string("A\x01\x1b[2Jb\x7f", 8) + "c", "A[2Jbc"},
      {std::string("\r\nAnn\t", 6), "Ann"},
      {std::string("N\0ame", 5), "Name"},
      {"Ren\xe9", "Ren\xe9"},
      {longest, longest},
      {longest + "y", longest},
      {std::string(5u << 20, 'z'), std::string(kLongestName, 'z')},
      {std::string(3, '\x01') + longest + "y", longest},
      {std::string(kLongestName - 1, 'x') + "\"tail", std::string(kLongestName - 1, 'x') + "'"},
      {" ", ""},
      {std::string(" \t ", 3), ""},
      {"", ""},
  };
  for (const auto& [raw, safe] : cases) {
    EXPECT_EQ(makeNameSafe(raw), safe);
    EXPECT_EQ(makeNameSafe(makeNameSafe(raw)), safe) << "applying it twice changes nothing";
  }
}

}  // namespace
}  // namespace nox
