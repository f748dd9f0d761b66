#pragma once
// Fake lower parts for tests: a scripted console, a scripted line, a
// clock that advances instead of waiting, and a scripted random sequence.
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/random.h"
#include "console/console.h"
#include "line/serial_driver.h"

namespace nox::testing {

// Keys are handed out one chunk per readKey(); "F10" entries are sysop events.
class FakeConsole : public Console {
 public:
  TextScreen& screen() override { return screen_; }
  std::string readKey() override;
  bool takeSysopEvent() override;
  std::string attachTerminal() override {
    attached = attachProblem.empty();
    return attachProblem;
  }
  bool headless() const override { return !attached; }

  void pressKeys(std::string_view keys);  // one chunk per byte
  void pressChunk(std::string chunk) { script_.push_back(std::move(chunk)); }
  void pressF10() { script_.push_back(kF10); }
  bool scriptDone() const { return script_.empty(); }
  // Row text of the screen model, trailing blanks dropped.
  std::string row(int r) const { return screen_.rowTextTrimmed(r); }
  // Every row of the screen, joined with '\n', trailing blanks dropped.
  std::string text() const;

  bool attached = false;
  std::string attachProblem;  // what attachTerminal reports; empty: it attaches

 private:
  static constexpr const char* kF10 =
      "\x01"
      "F10";
  TextScreen screen_;
  std::deque<std::string> script_;
};

// Script chunks arrive one per pass of the reader: the next chunk lands in
// the receive buffer when the door asks serialDataWaiting() at the start of a
// pass, so a flush before the question never eats the script.
class FakeSerial : public SerialDriver {
 public:
  void serialOpen(int port, int irq, int wordLength, int parity, std::int32_t speed,
                  int flowControl) override;
  void serialSend(std::string_view text) override;
  void serialFlush() override {
    flushedUpTo = sent.size();
    if (onFlush) onFlush();
  }
  void serialDrain(int timeoutMs) override;
  int serialCarrierLost() override;
  int serialDataWaiting() override;
  int serialReadByte() override;
  void serialFlushInput() override;
  void serialClose() override;
  void serialOfferHandle(int handle) override {
    ++offerCount;
    offeredHandle = handle;
  }
  void serialUseTelnet(bool telnet) override { offeredTelnet = telnet; }
  bool standardLineLive() const override { return liveStandardLine; }

  void arrive(std::string chunk) { script_.push_back(std::move(chunk)); }
  void arriveKeys(std::string_view keys);  // one chunk per byte
  // Bytes already in the buffer before the door asks (flushed by readInput).
  void preload(const std::string& bytes);
  void dropCarrier() { carrier_ = false; }
  // The carrier drops once this many bytes have been sent (counted over the run).
  void dropCarrierAfterSent(std::size_t bytes) { dropAfter_ = bytes; }

  bool open = false;
  int openCount = 0;
  int closeCount = 0;
  int openPort = -1, openIrq = -1, openFlow = -1;
  std::int32_t openSpeed = -1;
  int offerCount = 0;
  int offersAtOpen = -1;  // offers made before the last serialOpen
  int offeredHandle = -2;
  bool offeredTelnet = false;
  bool liveStandardLine = false;  // what standardLineLive answers
  std::string sent;               // every byte the caller received
  std::size_t flushedUpTo = 0;    // bytes of sent that a flush or drain wrote out
  std::vector<int> drains;        // the bound of each drain
  std::function<void()> onFlush;  // after each flush
  bool dropCarrierOnDrain = false;

 private:
  std::deque<std::string> script_;
  std::string buffer_;
  std::size_t readPos_ = 0;
  bool justDrained_ = false;
  bool carrier_ = true;
  std::size_t dropAfter_ = SIZE_MAX;
};

// Time passes only while something waits. A wait on real descriptors, one
// of them ready now, takes 1 ms, as a real wait returns at once; otherwise
// it moves time on by its whole timeout (at least 1 ms, so a loop of waits
// always gets somewhere), or only up to wakeAtMs when that comes sooner.
// onWait, when set, runs first, as what happens outside while the door
// waits: a test may make the far side of a line act there (and wait until
// the kernel has passed it on), move time on to when that happens (never
// past the wait's end), or set wakeAtMs to when the door notices.
class FakeClock : public Clock {
 public:
  std::string dateText() override { return date; }
  std::string timeText() override { return time; }
  long secondsSinceMidnight() override { return seconds; }
  std::int64_t epochSeconds() override { return epoch + nowMs / 1000; }
  std::int64_t monotonicMs() override { return nowMs; }

  void advance(std::int64_t ms) { nowMs += ms; }

  std::string date = "03-15-1990";
  std::string time = "21:05:07";
  long seconds = 75907;
  std::int64_t epoch = 637535107 - 1000;  // the date and time above, at nowMs
  std::int64_t nowMs = 1'000'000;
  std::int64_t wakeAtMs = -1;  // -1: nothing comes before the timeout
  std::function<void(const WaitFor& what, std::int64_t timeoutMs)> onWait;

 protected:
  void block(const WaitFor& what, std::int64_t timeoutMs) override;
};

// Blocks until fd is readable, at most waitMs of real time, then lets clock
// count a wait that ended for it, as the door's own wait on its line would:
// a line looks at its descriptor again only after a wait. True when readable.
bool waitReadable(FakeClock& clock, int fd, int waitMs);

// Draws come from a script of picks (1..n for the n asked); after it, from a
// seeded sequence.
class FakeRandom : public Random {
 public:
  double fraction() override;
  // The next fraction() gives a value that randomPick(n) turns into pick.
  void queuePick(int pick, int n);
  void queueFraction(double f) { script_.push_back(f); }

 private:
  std::deque<double> script_;
  SeededRandom fallback_{12345};
};

}  // namespace nox::testing
