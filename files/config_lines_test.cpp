#include "files/config_lines.h"

#include <gtest/gtest.h>

#include <string_view>

namespace nox {
namespace {

struct LimitCase {
  std::string_view line;
  PlayLimit limit;
};

TEST(ConfigLines, OnlyAnExactUPlaysWithoutLimit) {
  constexpr LimitCase kCases[] = {
      {"U", PlayLimit::unlimited},   {"u", PlayLimit::unlimited},   {"O", PlayLimit::oncePerDay},
      {"o", PlayLimit::oncePerDay},  {"", PlayLimit::oncePerDay},   {"U ", PlayLimit::oncePerDay},
      {" U", PlayLimit::oncePerDay}, {"UU", PlayLimit::oncePerDay}, {"N", PlayLimit::oncePerDay},
  };
  for (const LimitCase& c : kCases) {
    EXPECT_EQ(playLimitOf(c.line), c.limit) << '"' << c.line << '"';
  }
}

TEST(ConfigLines, ThePathsAreTheFourthToSixthLines) {
  for (const ConfigLineRule& rule : kConfigLines) {
    const int n = lineNumber(rule.line);
    EXPECT_EQ(rule.namesFile, n >= 4 && n <= 6) << rule.field;
    EXPECT_EQ(rule.meaning.empty(), rule.namesFile || rule.line == ConfigLine::playLimit)
        << rule.field;
  }
}

}  // namespace
}  // namespace nox
