#pragma once
// Time of day, the date, a monotonic clock, and the program's one way of
// waiting. Everything that waits or measures time is handed a Clock: only
// SystemClock reads the system's clocks or blocks, so a fake clock makes
// every timing rule testable without waiting.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nox {

// What may end a wait before its timeout. A negative descriptor is ignored.
struct WaitFor {
  std::span<const int> readable{};  // one of these has bytes, or has hung up
  int writable = -1;                // this one may take bytes, or has hung up
  // A hang-up signal ends the wait, and every later one returns at once, so
  // the door leaves promptly. Off for a pause that must not spin then.
  bool hangUp = true;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string dateText() = 0;  // MM-DD-YYYY
  virtual std::string timeText() = 0;  // hh:mm:ss, 24-hour
  virtual long secondsSinceMidnight() = 0;
  // Seconds since 1970 (UTC), as the file system dates files.
  virtual std::int64_t epochSeconds() = 0;
  virtual std::int64_t monotonicMs() = 0;
  // Returns when what says, or once timeoutMs have passed.
  void wait(const WaitFor& what, std::int64_t timeoutMs) {
    ++waitsBegun_;
    block(what, timeoutMs);
  }

  // The wait for keys and bytes from the caller.
  void waitForInput(std::span<const int> fds, std::int64_t timeoutMs) {
    wait({.readable = fds}, timeoutMs);
  }
  // Waits begun so far: what was learnt of a descriptor before a wait may no
  // longer hold after it, since the wait may have ended for it.
  std::uint64_t waitsBegun() const { return waitsBegun_; }
  // False when the last wait watched fd and ended with nothing there, so
  // a look at it now would find nothing; true when it may have something.
  virtual bool mayBeReady(int fd) const {
    (void)fd;
    return true;
  }

 protected:
  virtual void block(const WaitFor& what, std::int64_t timeoutMs) = 0;

 private:
  std::uint64_t waitsBegun_ = 0;
};

class SystemClock final : public Clock {
 public:
  std::string dateText() override;
  std::string timeText() override;
  long secondsSinceMidnight() override;
  std::int64_t epochSeconds() override;
  std::int64_t monotonicMs() override;
  bool mayBeReady(int fd) const override;

 protected:
  void block(const WaitFor& what, std::int64_t timeoutMs) override;

 private:
  std::vector<int> quiet_;  // watched by the last wait, and nothing there when it ended
};

}  // namespace nox
