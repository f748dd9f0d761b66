#include "line/serial_std_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "base/signals.h"
#include "line/terminal_settings.h"

namespace nox {
namespace {

// How long a flow byte may wait for room on a full line before one more try.
constexpr std::int64_t kFlowByteWaitMs = 1000;

termios rawFrom(const termios& found) {
  termios raw = found;
  ::cfmakeraw(&raw);
  // With VMIN 0 a non-blocking read of an idle tty reports 0, which would
  // look like a hang-up; VMIN 1 makes it EAGAIN.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

StdLineSerial::~StdLineSerial() {
  serialClose();
}

void StdLineSerial::serialOpen(int port, int, int, int, std::int32_t, int flowControl) {
  serialClose();
  if (port == 0) return;
  // A caller who has gone must show as a lost carrier, not kill the door.
  if (!sigpipeIgnored()) ::signal(SIGPIPE, SIG_IGN);
  const int fds[2] = {inFd_, outFd_};
  savedCount_ = inFd_ == outFd_ ? 1 : 2;
  // The second descriptor is looked at after the first is set: a BBS hands
  // the same tty, often the same open file, on both. What it then already
  // shows is left alone and never restored, so closing in reverse order
  // gives back what was found whether the two are one terminal or two.
  for (int i = 0; i < savedCount_; ++i) {
    SavedFd& s = saved_[i];
    s.fd = fds[i];
    s.flags = ::fcntl(s.fd, F_GETFL);
    // tcgetattr fails on anything but a terminal: it is isatty as well.
    s.isTty = ::tcgetattr(s.fd, &s.attrs) == 0;
    const termios raw = rawFrom(s.attrs);
    s.setRaw = s.isTty && !sameSettings(s.attrs, raw);
    if (s.setRaw) ::tcsetattr(s.fd, TCSANOW, &raw);
    s.setFlags = s.flags >= 0 && (s.flags & O_NONBLOCK) == 0;
    if (s.setFlags) ::fcntl(s.fd, F_SETFL, s.flags | O_NONBLOCK);
  }
  const bool xonXoff = usesXonXoff(flowControl);
  beginLine(inFd_, outFd_, {xonXoff, xonXoff});
}

void StdLineSerial::serialClose() {
  if (!isOpen()) return;
  endLine();
  for (int i = savedCount_ - 1; i >= 0; --i) {
    const SavedFd& s = saved_[i];
    if (s.setRaw) ::tcsetattr(s.fd, TCSANOW, &s.attrs);
    if (s.setFlags) ::fcntl(s.fd, F_SETFL, s.flags);
  }
  savedCount_ = 0;
}

void StdLineSerial::sendFlowByte(bool pause) {
  const char byte = pause ? 19 : 17;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const ssize_t n = handOver(&byte, 1);
    if (n == 1) return;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
    clock().wait({.writable = outFd_}, kFlowByteWaitMs);
  }
}

void StdLineSerial::discardKernelInput() {
  if (saved_[0].isTty) ::tcflush(inFd_, TCIFLUSH);
}

}  // namespace nox
