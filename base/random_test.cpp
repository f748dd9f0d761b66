#include "base/random.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace nox {
namespace {

TEST(MixedSeedTest, EveryWordTakesPartAndTheSameWordsGiveTheSameSeed) {
  const std::vector<std::uint32_t> base = {4242, 0x9e3779b9u, 75907, 1'000'000, 0};
  EXPECT_EQ(mixedSeed(base), mixedSeed(std::vector<std::uint32_t>(base)));
  for (std::size_t i = 0; i < base.size(); ++i) {
    std::vector<std::uint32_t> changed = base;
    changed[i] += 1;
    EXPECT_NE(mixedSeed(changed), mixedSeed(base)) << "word " << i;
  }
  std::vector<std::uint32_t> longer = base;
  longer.push_back(0);
  EXPECT_NE(mixedSeed(longer), mixedSeed(base)) << "a word more, even a 0";
}

TEST(ProcessEntropyTest, TheProcessIdThenFreshWordsFromTheSystem) {
  const std::vector<std::uint32_t> first = processEntropy();
  const std::vector<std::uint32_t> second = processEntropy();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0], static_cast<std::uint32_t>(::getpid()));
  if (first.size() == 1) GTEST_SKIP() << "the system's random source gave nothing";
  EXPECT_EQ(first.size(), 5u);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace nox
