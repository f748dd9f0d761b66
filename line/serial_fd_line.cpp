#include "line/serial_fd_line.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/signals.h"

namespace nox {
namespace {

constexpr unsigned char kXon = 17;
constexpr unsigned char kXoff = 19;
// Bounds a flush, or one pump, on a line that never runs dry (a flooding caller).
constexpr std::size_t kFlushDrainLimit = 64 * 1024;
// How often a drain looks again whether the far side has taken the output.
constexpr int kDrainPollMs = 10;

bool wouldBlock(int err) {
  return err == EAGAIN || err == EWOULDBLOCK;
}

}  // namespace

void FdLine::beginLine(int readFd, int writeFd, FlowOptions flow) {
  readFd_ = readFd;
  writeFd_ = writeFd;
  flow_ = flow;
  head_ = count_ = 0;
  heldByCaller_ = callerPaused_ = false;
  drained_ = present_ = Learnt{};
  taken_ = handed_ = 0;
  out_.clear();
  telnetIn_ = TelnetFilter();
  enterIn_ = EnterFilter();
  lost_ = false;
  open_ = true;
}

void FdLine::endLine() {
  serialFlush();
  out_.clear();
  open_ = false;
  lost_ = false;
  readFd_ = writeFd_ = -1;
  head_ = count_ = 0;
}

void FdLine::loseCarrier() {
  lost_ = true;
  head_ = count_ = 0;
  out_.clear();
}

void FdLine::accept(const unsigned char* bytes, std::size_t n) {
  taken_ += n;
  std::string_view raw(reinterpret_cast<const char*>(bytes), n);
  std::string data;
  if (telnet_) {
    telnetIn_.push(raw, data);
    raw = data;
  }
  std::string keys;
  for (char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    if (flow_.filterCallerFlow && (b == kXon || b == kXoff)) {
      heldByCaller_ = b == kXoff;
      if (heldByCaller_) heldSinceMs_ = clock_.monotonicMs();
      continue;
    }
    keys += c;
  }
  std::string normalised;
  enterIn_.push(keys, normalised);
  store(normalised);
}

// A full buffer gives up its oldest bytes: they are type-ahead the next
// question throws away anyway, and reading on keeps an XON or a hang-up
// behind them in sight.
void FdLine::store(std::string_view bytes) {
  for (char c : bytes) {
    if (count_ == kReceiveCapacity) {
      head_ = (head_ + 1) % kReceiveCapacity;
      --count_;
    }
    buffer_[(head_ + count_) % kReceiveCapacity] = static_cast<unsigned char>(c);
    ++count_;
  }
}

FdLine::Learnt FdLine::justLearnt() const {
  return {clock_.monotonicMs(), clock_.waitsBegun(), true};
}

bool FdLine::stillTrue(const Learnt& learnt) const {
  return learnt.ever && learnt.waits == clock_.waitsBegun();
}

// Bytes that came after the last read are only missed for kFreshMs: they
// were typed before the door could have shown anything new.
bool FdLine::drainedJustNow() const {
  return stillTrue(drained_) && clock_.monotonicMs() - drained_.atMs < kFreshMs;
}

// Reads whatever the kernel holds, bounded so a flood cannot keep it here.
// A read that returns less than it asked for has emptied the kernel.
void FdLine::pump() {
  if (!open_ || lost_) return;
  if (hangupSignalled()) return loseCarrier();
  std::array<unsigned char, kReceiveCapacity> chunk;
  for (std::size_t taken = 0; taken < kFlushDrainLimit;) {
    const ssize_t n = ::read(readFd_, chunk.data(), chunk.size());
    if (n > 0) {
      accept(chunk.data(), static_cast<std::size_t>(n));
      taken += static_cast<std::size_t>(n);
      if (static_cast<std::size_t>(n) == chunk.size()) continue;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n == 0 || !wouldBlock(errno)) {
      return loseCarrier();  // end of file, EIO, ECONNRESET and the like
    }
    drained_ = present_ = justLearnt();
    break;
  }
  pauseCallerIfFull();
}

// The first look after the line opens also watches the output side, whose
// reader may already have gone; after that a read tells both at once.
void FdLine::lookForHangup() {
  if (!carrierPresent()) return loseCarrier();
  if (!present_.ever) probeHangup();
  if (!lost_) pump();
}

void FdLine::pauseCallerIfFull() {
  if (flow_.pauseCaller && !callerPaused_ && count_ > kPauseCallerAbove) {
    sendFlowByte(true);
    callerPaused_ = true;
  }
}

// One look that never waits, no read, for the waits of the line's own.
// POLLRDHUP shows a socket the caller has shut for sending, which gives no
// POLLHUP.
void FdLine::probeHangup() {
  if (hangupSignalled() || !carrierPresent()) return loseCarrier();
  pollfd fds[2] = {{readFd_, POLLRDHUP, 0}, {writeFd_, 0, 0}};
  if (::poll(fds, 2, 0) > 0) {
    for (const pollfd& p : fds) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) return loseCarrier();
    }
  }
  present_ = justLearnt();
}

// The door asks after every fragment of a screen: a signal counts at once;
// the line is looked at again only once the program has waited, since the
// wait on its descriptor ends for a hang-up too.
int FdLine::serialCarrierLost() {
  if (!open_) return 0;
  if (!lost_ && hangupSignalled()) loseCarrier();
  if (!lost_ && !stillTrue(present_)) lookForHangup();
  return lost_ ? 1 : 0;
}

// Asked once per byte of a chunk: with bytes in hand the kernel is read
// again only after a wait, so a flood keeps its newest bytes and an XON
// behind them is seen; an empty buffer is refilled unless the last read has
// just emptied the kernel.
int FdLine::serialDataWaiting() {
  if (!open_ || lost_) return 0;
  if (!stillTrue(drained_) || (count_ == 0 && !drainedJustNow())) pump();
  return static_cast<int>(count_);
}

int FdLine::serialReadByte() {
  if (!open_) return 0;
  if (count_ == 0 && !drainedJustNow()) pump();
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

// What the kernel holds is read away, which empties it as a flush of the
// kernel's input would; only a caller who floods it past the drain limit
// needs that flush too.
void FdLine::serialFlushInput() {
  if (!open_ || lost_) return;
  head_ = count_ = 0;
  // Drained bytes still pass the flow filter, so an XON in them is not lost.
  std::array<unsigned char, kReceiveCapacity> chunk;
  std::size_t drained = 0;
  while (!drainedJustNow() && drained < kFlushDrainLimit) {
    const ssize_t n = ::read(readFd_, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (n < 0 && !wouldBlock(errno))) return loseCarrier();
    if (n > 0) {
      accept(chunk.data(), static_cast<std::size_t>(n));
      head_ = count_ = 0;
      drained += static_cast<std::size_t>(n);
      if (static_cast<std::size_t>(n) == chunk.size()) continue;
    }
    drained_ = present_ = justLearnt();
  }
  if (drained >= kFlushDrainLimit) discardKernelInput();
  if (callerPaused_) {
    sendFlowByte(false);
    callerPaused_ = false;
  }
}

bool FdLine::callerHoldsXoff(std::int64_t now) {
  if (heldByCaller_ && now - heldSinceMs_ >= kStallLimitMs) heldByCaller_ = false;
  return heldByCaller_;
}

// Waits until the line may take bytes, the caller's XON may have come, a
// hang-up is signalled, or untilMs passes.
void FdLine::waitUntilSendable(bool paused, std::int64_t untilMs) {
  const int fds[] = {readFd_};
  const std::int64_t left = untilMs - clock_.monotonicMs();
  clock_.wait({.readable = fds, .writable = paused ? -1 : writeFd_}, left > 0 ? left : 0);
  probeHangup();
}

void FdLine::serialSend(std::string_view text) {
  if (!open_ || lost_) return;
  if (telnet_) {
    TelnetFilter::escape(text, out_);
  } else {
    out_ += text;
  }
  if (out_.size() >= kCollectLimit) serialFlush();
}

// One write for all that was collected when the kernel takes it; only what
// it refuses waits, and a caller's XOFF holds that rest.
void FdLine::serialFlush() {
  std::size_t done = 0;
  std::int64_t lastProgressMs = clock_.monotonicMs();
  bool released = false;
  bool waited = false;
  while (open_ && !lost_ && done < out_.size()) {
    // A caller's XOFF is looked for before the bytes go, unless the last
    // read has just shown there is nothing to read.
    if (waited || !drainedJustNow()) pump();
    if (lost_) return;
    waited = false;
    const std::int64_t now = clock_.monotonicMs();
    if (callerHoldsXoff(now)) {
      waitUntilSendable(true, heldSinceMs_ + kStallLimitMs);
      lastProgressMs = clock_.monotonicMs();
      waited = true;
      continue;
    }
    const ssize_t n = handOver(out_.data() + done, out_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      present_ = {now, clock_.waitsBegun(), true};
      lastProgressMs = now;
      released = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && !wouldBlock(errno)) return loseCarrier();  // EPIPE, EIO, ...
    if (now - lastProgressMs >= kStallLimitMs) {
      if (released || !releaseHeldOutput()) return loseCarrier();
      released = true;
      lastProgressMs = now;
    }
    waitUntilSendable(false, lastProgressMs + kStallLimitMs);
    waited = true;
  }
  out_.clear();
}

ssize_t FdLine::handOver(const char* bytes, std::size_t n) {
  const ssize_t written = ::write(writeFd_, bytes, n);
  if (written > 0) handed_ += static_cast<std::uint64_t>(written);
  return written;
}

int FdLine::untakenOutput() {
  struct stat st {};
  if (::fstat(writeFd_, &st) != 0) return 0;
  int queued = 0;
  if (S_ISFIFO(st.st_mode)) return ::ioctl(writeFd_, FIONREAD, &queued) == 0 ? queued : 0;
  // Unix 98 pseudo-terminal slaves: what the master has not read yet is
  // not visible from this side.
  if (S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143) return -1;
  if (S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode)) {
    return ::ioctl(writeFd_, TIOCOUTQ, &queued) == 0 ? queued : 0;
  }
  return 0;
}

// Where the kernel cannot tell whether the far side has read, the whole
// bound is waited: a BBS that stops relaying when the door exits would
// otherwise lose the last screen.
void FdLine::serialDrain(int timeoutMs) {
  serialFlush();
  const std::int64_t untilMs = clock_.monotonicMs() + timeoutMs;
  while (open_ && !lost_) {
    const int untaken = untakenOutput();
    const std::int64_t left = untilMs - clock_.monotonicMs();
    if (untaken == 0 || left <= 0) return;
    const int fds[] = {readFd_};
    clock_.wait({.readable = fds}, untaken < 0 ? left : std::min<std::int64_t>(left, kDrainPollMs));
    pump();
    if (!lost_) probeHangup();
  }
}

}  // namespace nox
