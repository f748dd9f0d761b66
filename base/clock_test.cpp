#include "base/clock.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <regex>
#include <string>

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

// The real wait, against a pipe. Each test arms the signals afresh, so no
// hang-up of an earlier test is left over.
class WaitTest : public ::testing::Test {
 protected:
  WaitTest() {
    EXPECT_EQ(::pipe(pipe_), 0);
    reader_[1] = pipe_[0];
  }
  ~WaitTest() override {
    for (int fd : pipe_) {
      if (fd >= 0) ::close(fd);
    }
  }
  std::int64_t waitedMs(const WaitFor& what, std::int64_t timeoutMs) {
    const std::int64_t start = clock_.monotonicMs();
    clock_.wait(what, timeoutMs);
    return clock_.monotonicMs() - start;
  }
  void fillPipe() {
    ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'x');
    while (::write(pipe_[1], block.data(), block.size()) > 0) {
    }
  }
  const HangupSignals signals_;
  SystemClock clock_;
  int pipe_[2] = {-1, -1};
  int reader_[2] = {-1, -1};  // a negative descriptor is ignored
};

TEST_F(WaitTest, ReturnsAtTheTimeoutWhenNothingArrives) {
  const std::int64_t waited = waitedMs({.readable = reader_}, 120);
  EXPECT_GE(waited, 120);
  EXPECT_LT(waited, 5'000);
}

TEST_F(WaitTest, ReturnsAtOnceWhenAnFdIsReadable) {
  ASSERT_EQ(::write(pipe_[1], "k", 1), 1);
  EXPECT_LT(waitedMs({.readable = reader_}, 30'000), 5'000);
}

TEST_F(WaitTest, ReturnsAtOnceWhenTheWriterHasGone) {
  ::close(pipe_[1]);
  pipe_[1] = -1;
  EXPECT_LT(waitedMs({.readable = reader_}, 30'000), 5'000);
}

// Waiting to write: a full pipe holds the wait until its reader takes some.
TEST_F(WaitTest, AWriterWaitsUntilThereIsRoom) {
  EXPECT_LT(waitedMs({.writable = pipe_[1]}, 30'000), 5'000) << "an empty pipe has room";
  fillPipe();
  EXPECT_GE(waitedMs({.writable = pipe_[1]}, 120), 120) << "a full pipe has none";
}

// After a hang-up every wait that watches for it returns at once, again and
// again; a pause that does not lasts its time.
TEST_F(WaitTest, AHangUpEndsEveryWaitButAPause) {
  ASSERT_EQ(::raise(SIGHUP), 0);
  ASSERT_TRUE(hangupSignalled());
  for (int again = 0; again < 2; ++again) {
    EXPECT_LT(waitedMs({.readable = reader_}, 30'000), 5'000);
  }
  fillPipe();
  EXPECT_LT(waitedMs({.writable = pipe_[1]}, 30'000), 5'000);
  EXPECT_GE(waitedMs({.hangUp = false}, 120), 120);
}

// What a wait found there: a descriptor it watched and found quiet has
// nothing; one with bytes, or one it did not watch, may have.
TEST_F(WaitTest, TellsWhichDescriptorsTheLastWaitFoundQuiet) {
  int other[2];
  ASSERT_EQ(::pipe(other), 0);
  const int both[2] = {pipe_[0], other[0]};
  clock_.wait({.readable = both}, 0);
  EXPECT_FALSE(clock_.mayBeReady(pipe_[0]));
  EXPECT_FALSE(clock_.mayBeReady(other[0]));
  EXPECT_TRUE(clock_.mayBeReady(pipe_[1])) << "not watched";

  ASSERT_EQ(::write(other[1], "k", 1), 1);
  clock_.wait({.readable = both}, 30'000);
  EXPECT_FALSE(clock_.mayBeReady(pipe_[0]));
  EXPECT_TRUE(clock_.mayBeReady(other[0]));

  clock_.wait({.hangUp = false}, 1);  // a pause watches nothing
  EXPECT_TRUE(clock_.mayBeReady(pipe_[0]));
  for (int fd : other) ::close(fd);
}

}  // namespace
}  // namespace nox
