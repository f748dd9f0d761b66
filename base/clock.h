#pragma once
// Time of day, the date, a monotonic clock for the minute timer, and the
// program's one way of waiting. Fakes advance time instead of waiting.
#include <cstdint>
#include <span>
#include <string>

namespace nox {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string dateText() = 0;  // MM-DD-YYYY
  virtual std::string timeText() = 0;  // hh:mm:ss, 24-hour
  virtual long secondsSinceMidnight() = 0;
  virtual std::int64_t monotonicMs() = 0;
  // Returns when one of fds is readable (or hung up), a signal arrives, or
  // timeoutMs have passed. A negative fd is ignored.
  virtual void waitForInput(std::span<const int> fds, std::int64_t timeoutMs) = 0;
  // Waits ms whatever arrives: a retry that must not spin once a hang-up
  // makes every waitForInput return at once.
  virtual void sleepMs(std::int64_t ms) = 0;
};

// Milliseconds on the clock that never jumps: what SystemClock's monotonicMs
// gives, for the code that has no Clock at hand.
std::int64_t monotonicNowMs();

class SystemClock final : public Clock {
 public:
  std::string dateText() override;
  std::string timeText() override;
  long secondsSinceMidnight() override;
  std::int64_t monotonicMs() override;
  void waitForInput(std::span<const int> fds, std::int64_t timeoutMs) override;
  void sleepMs(std::int64_t ms) override;
};

}  // namespace nox
