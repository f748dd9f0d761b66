#include "tests/support/fakes.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace nox::testing {

std::string FakeConsole::readKey() {
  if (script_.empty() || script_.front() == kF10) return {};
  std::string key = std::move(script_.front());
  script_.pop_front();
  return key;
}

bool FakeConsole::takeSysopEvent() {
  if (script_.empty() || script_.front() != kF10) return false;
  script_.pop_front();
  return true;
}

void FakeConsole::pressKeys(std::string_view keys) {
  for (char c : keys) script_.emplace_back(1, c);
}

std::string FakeConsole::text() const {
  std::string all;
  for (int r = 1; r <= kScreenRows; ++r) {
    all += screen_.rowTextTrimmed(r);
    all += '\n';
  }
  return all;
}

void FakeSerial::serialOpen(int port, int irq, int, int, std::int32_t speed, int flowControl) {
  ++openCount;
  offersAtOpen = offerCount;
  openPort = port;
  openIrq = irq;
  openSpeed = speed;
  openFlow = flowControl;
  open = port != 0;
}

void FakeSerial::serialSend(std::string_view text) {
  if (!open) return;
  for (char c : text) {
    if (!carrier_) return;
    sent += c;
    if (sent.size() >= dropAfter_) carrier_ = false;
  }
}

void FakeSerial::serialDrain(int timeoutMs) {
  serialFlush();
  drains.push_back(timeoutMs);
  if (dropCarrierOnDrain) carrier_ = false;
}

int FakeSerial::serialCarrierLost() {
  return open && !carrier_ ? 1 : 0;
}

int FakeSerial::serialDataWaiting() {
  if (!open || !carrier_) return 0;
  if (buffer_.empty()) {
    // A drained buffer ends the reader's chunk; the next chunk lands on the next pass.
    if (justDrained_ || script_.empty()) {
      justDrained_ = false;
      return 0;
    }
    buffer_ = std::move(script_.front());
    script_.pop_front();
  }
  return 1;
}

int FakeSerial::serialReadByte() {
  if (buffer_.empty()) return 0;
  auto byte = static_cast<unsigned char>(buffer_[readPos_++]);
  if (readPos_ == buffer_.size()) {
    buffer_.clear();
    readPos_ = 0;
    justDrained_ = true;
  }
  return byte;
}

void FakeSerial::serialFlushInput() {
  buffer_.clear();
  readPos_ = 0;
}

void FakeSerial::serialClose() {
  if (open) ++closeCount;
  open = false;
}

void FakeSerial::preload(const std::string& bytes) {
  buffer_ += bytes;
}

void FakeSerial::arriveKeys(std::string_view keys) {
  for (char c : keys) script_.emplace_back(1, c);
}

namespace {

// One look at the descriptors, never waiting.
bool anyReady(const WaitFor& what) {
  std::vector<pollfd> polled;
  for (int fd : what.readable) {
    if (fd >= 0) polled.push_back({fd, POLLIN, 0});
  }
  if (what.writable >= 0) polled.push_back({what.writable, POLLOUT, 0});
  return !polled.empty() && ::poll(polled.data(), polled.size(), 0) > 0;
}

}  // namespace

void FakeClock::block(const WaitFor& what, std::int64_t timeoutMs) {
  const std::int64_t start = nowMs;
  const std::int64_t deadline = start + std::max<std::int64_t>(timeoutMs, 1);
  if (onWait) onWait(what, timeoutMs);
  if (nowMs >= deadline) {
    nowMs = deadline;
  } else if (anyReady(what)) {
    nowMs = std::max(nowMs, start + 1);
  } else {
    const bool wokenSooner = wakeAtMs >= nowMs && wakeAtMs < deadline;
    nowMs = wokenSooner ? std::max(wakeAtMs, nowMs + 1) : deadline;
  }
}

bool waitReadable(FakeClock& clock, int fd, int waitMs) {
  pollfd p{fd, POLLIN, 0};
  const bool readable = ::poll(&p, 1, waitMs) == 1;
  const int fds[] = {fd};
  clock.waitForInput(fds, 0);
  return readable;
}

double FakeRandom::fraction() {
  if (script_.empty()) return fallback_.fraction();
  double f = script_.front();
  script_.pop_front();
  return f;
}

void FakeRandom::queuePick(int pick, int n) {
  script_.push_back((pick - 0.5) / n);
}

}  // namespace nox::testing
