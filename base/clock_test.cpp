#include "base/clock.h"

#include <unistd.h>

#include <regex>

#include <gtest/gtest.h>

#include "base/signals.h"

namespace nox {
namespace {

TEST(SystemClockTest, TextsHaveTheDoorsFormats) {
  SystemClock clock;
  EXPECT_TRUE(std::regex_match(clock.dateText(), std::regex("(0[1-9]|1[0-2])-[0-3][0-9]-[0-9]{4}")))
      << clock.dateText();
  EXPECT_TRUE(std::regex_match(clock.timeText(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
      << clock.timeText();
  const long s = clock.secondsSinceMidnight();
  EXPECT_GE(s, 0);
  EXPECT_LT(s, 86'400);
}

class WaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetHangupForTests();
    ASSERT_EQ(::pipe(pipe_), 0);
  }
  void TearDown() override {
    ::close(pipe_[0]);
    if (pipe_[1] >= 0) ::close(pipe_[1]);
  }
  std::int64_t waitedMs(std::int64_t timeoutMs) {
    const int fds[] = {-1, pipe_[0]};  // a negative fd is ignored
    const std::int64_t start = clock_.monotonicMs();
    clock_.waitForInput(fds, timeoutMs);
    return clock_.monotonicMs() - start;
  }
  SystemClock clock_;
  int pipe_[2] = {-1, -1};
};

TEST_F(WaitTest, ReturnsAtTheTimeoutWhenNothingArrives) {
  const std::int64_t waited = waitedMs(120);
  EXPECT_GE(waited, 120);
  EXPECT_LT(waited, 5'000);
}

TEST_F(WaitTest, ReturnsAtOnceWhenAnFdIsReadable) {
  ASSERT_EQ(::write(pipe_[1], "k", 1), 1);
  EXPECT_LT(waitedMs(30'000), 5'000);
}

TEST_F(WaitTest, ReturnsAtOnceWhenTheWriterHasGone) {
  ::close(pipe_[1]);
  pipe_[1] = -1;
  EXPECT_LT(waitedMs(30'000), 5'000);
}

}  // namespace
}  // namespace nox
