#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "base/text_rules.h"
#include "records/money.h"

namespace nox {
namespace {

TEST(FormatMoney, GroupsByLength) {
  struct Case {
    const char* scoreText;
    const char* shown;
  };
  const Case cases[] = {
      {"", "$"},
      {"   ", "$"},
      {" 0", "$0"},
      {" 999", "$999"},
      {" 1000", "$1,000"},
      {" 12345", "$12,345"},
      {" 123456", "$123,456"},
      {" 1234567", "$1,234,567"},
      {" 12345678", "$12,345,678"},
      {" 123456789", ""},
      {"1000", "$1,000"},
      {"-25", "-$25"},
      {"-300", "-$300"},
      {"-1250", "-$1,250"},
      {"-123456", "-$123,456"},
      {"-1234567", "-$1,234,567"},
      {"-12345678", ""},
      {"-", "-$"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatMoney(c.scoreText), c.shown) << c.scoreText;
}

TEST(FormatMoney, AScoreShowsAsItsNumberText) {
  EXPECT_EQ(formatMoney(std::optional<std::int32_t>()), "$") << "no score, as an empty text";
  EXPECT_EQ(formatMoney(1000), "$1,000");
  const std::int32_t zero = 0;
  EXPECT_EQ(formatMoney(zero), "$0");
  EXPECT_EQ(formatMoney(-250), "-$250");
  EXPECT_EQ(formatMoney(std::numeric_limits<std::int32_t>::max()), "");
}

// The board's column is 11 wide and the bulletins' narrower ones assume the
// same: no stored score, however negative, may come out wider.
TEST(FormatMoney, NeverWiderThanTheColumns) {
  const long long samples[] = {std::numeric_limits<std::int32_t>::min(),
                               -99999999,
                               -9999999,
                               -1000000,
                               -999,
                               -1,
                               0,
                               99999999,
                               std::numeric_limits<std::int32_t>::max()};
  for (long long v : samples) EXPECT_LE(formatMoney(numberText(v)).size(), 11u) << v;
}

}  // namespace
}  // namespace nox
