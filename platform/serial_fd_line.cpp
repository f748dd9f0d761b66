#include "platform/serial_fd_line.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/clock.h"
#include "platform/signals.h"

namespace nox {
namespace {

constexpr unsigned char kXon = 17;
constexpr unsigned char kXoff = 19;
// Small writes keep the reaction to a caller's XOFF quick.
constexpr std::size_t kSendChunk = 256;
// Bounds a flush on a line that never runs dry (a flooding caller).
constexpr std::size_t kFlushDrainLimit = 64 * 1024;

std::int64_t nowMs() {
  return SystemClock().monotonicMs();
}

bool wouldBlock(int err) {
  return err == EAGAIN || err == EWOULDBLOCK;
}

int pollMs(std::int64_t ms) {
  return static_cast<int>(std::clamp<std::int64_t>(ms, 0, 60'000));
}

}  // namespace

void FdLine::beginLine(int readFd, int writeFd, FlowOptions flow) {
  readFd_ = readFd;
  writeFd_ = writeFd;
  flow_ = flow;
  head_ = count_ = 0;
  heldByCaller_ = callerPaused_ = false;
  lost_ = false;
  open_ = true;
}

void FdLine::endLine() {
  open_ = false;
  lost_ = false;
  readFd_ = writeFd_ = -1;
  head_ = count_ = 0;
}

void FdLine::loseCarrier() {
  lost_ = true;
  head_ = count_ = 0;
}

void FdLine::accept(const unsigned char* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char b = bytes[i];
    if (flow_.filterCallerFlow && (b == kXon || b == kXoff)) {
      heldByCaller_ = b == kXoff;
      if (heldByCaller_) heldSinceMs_ = nowMs();
      continue;
    }
    buffer_[(head_ + count_) % kReceiveCapacity] = b;
    ++count_;
  }
}

// Reads only into free room, so a flood stays in the kernel (and, with flow
// control, is paused there) instead of growing the door's memory.
void FdLine::pump() {
  if (!open_ || lost_) return;
  lastPumpMs_ = nowMs();
  if (hangupSignalled()) return loseCarrier();
  std::array<unsigned char, kReceiveCapacity> chunk;
  while (count_ < kReceiveCapacity) {
    const std::size_t room = kReceiveCapacity - count_;
    const ssize_t n = ::read(readFd_, chunk.data(), room);
    if (n > 0) {
      accept(chunk.data(), static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < room) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && wouldBlock(errno)) break;
    return loseCarrier();  // end of file, EIO, ECONNRESET and the like
  }
  pauseCallerIfFull();
}

void FdLine::pauseCallerIfFull() {
  if (flow_.pauseCaller && !callerPaused_ && count_ > kPauseCallerAbove) {
    sendFlowByte(true);
    callerPaused_ = true;
  }
}

// One poll, no read: the door asks this on every pass. POLLRDHUP shows a
// socket the caller has shut for sending, which gives no POLLHUP.
void FdLine::probeHangup() {
  if (hangupSignalled() || !carrierPresent()) return loseCarrier();
  pollfd fds[2] = {{readFd_, POLLRDHUP, 0}, {writeFd_, 0, 0}};
  if (::poll(fds, 2, 0) > 0) {
    for (const pollfd& p : fds) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) return loseCarrier();
    }
  }
}

int FdLine::serialCarrierLost() {
  if (!open_) return 0;
  if (!lost_) probeHangup();
  return lost_ ? 1 : 0;
}

int FdLine::serialDataWaiting() {
  if (!open_ || lost_) return 0;
  pump();
  return static_cast<int>(count_);
}

int FdLine::serialReadByte() {
  if (!open_) return 0;
  if (count_ == 0) pump();
  if (count_ == 0) return 0;
  const unsigned char b = buffer_[head_];
  head_ = (head_ + 1) % kReceiveCapacity;
  --count_;
  if (callerPaused_ && count_ < kResumeCallerBelow) {
    sendFlowByte(false);
    callerPaused_ = false;
  }
  return b;
}

void FdLine::serialFlushInput() {
  if (!open_ || lost_) return;
  head_ = count_ = 0;
  // Drained bytes still pass the flow filter, so an XON in them is not lost.
  std::array<unsigned char, 512> chunk;
  for (std::size_t drained = 0; drained < kFlushDrainLimit;) {
    const ssize_t n = ::read(readFd_, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && wouldBlock(errno)) break;
    if (n <= 0) return loseCarrier();
    accept(chunk.data(), static_cast<std::size_t>(n));
    head_ = count_ = 0;
    drained += static_cast<std::size_t>(n);
  }
  discardKernelInput();
  if (callerPaused_) {
    sendFlowByte(false);
    callerPaused_ = false;
  }
}

bool FdLine::callerHoldsXoff(std::int64_t now) {
  if (heldByCaller_ && now - heldSinceMs_ >= stallLimitMs_) heldByCaller_ = false;
  return heldByCaller_;
}

// Sleeps until the line may take bytes, the caller's XON may have come, a
// hang-up is signalled, or untilMs passes. With a full buffer the reading
// side is watched only for a hang-up: its bytes could not be taken anyway.
void FdLine::waitUntilSendable(bool paused, std::int64_t untilMs) {
  const short readEvents = count_ < kReceiveCapacity ? POLLIN : 0;
  pollfd fds[3] = {
      {readFd_, readEvents, 0}, {paused ? -1 : writeFd_, POLLOUT, 0}, {hangupWakeFd(), POLLIN, 0}};
  ::poll(fds, 3, pollMs(untilMs - nowMs()));
  for (int i = 0; i < 2; ++i) {
    if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) loseCarrier();
  }
}

void FdLine::serialSend(std::string_view text) {
  std::size_t done = 0;
  std::int64_t lastProgressMs = nowMs();
  bool released = false;
  bool waited = false;
  while (open_ && !lost_ && done < text.size()) {
    // A caller's XOFF is looked for at least once a millisecond, not before
    // every fragment: the door sends many small ones.
    if (waited || nowMs() != lastPumpMs_) pump();
    if (lost_) return;
    waited = false;
    const std::int64_t now = nowMs();
    if (callerHoldsXoff(now)) {
      waitUntilSendable(true, heldSinceMs_ + stallLimitMs_);
      lastProgressMs = nowMs();
      waited = true;
      continue;
    }
    const std::size_t len = std::min(kSendChunk, text.size() - done);
    const ssize_t n = ::write(writeFd_, text.data() + done, len);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      lastProgressMs = now;
      released = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && !wouldBlock(errno)) return loseCarrier();  // EPIPE, EIO, ...
    if (now - lastProgressMs >= stallLimitMs_) {
      if (released || !releaseHeldOutput()) return loseCarrier();
      released = true;
      lastProgressMs = now;
    }
    waitUntilSendable(false, lastProgressMs + stallLimitMs_);
    waited = true;
  }
}

}  // namespace nox
