#include "base/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace nox {
namespace {

volatile std::sig_atomic_t gHangup = 0;
bool gArmed = false;
int gWakePipe[2] = {-1, -1};

// Only async-signal-safe work here: record the signal and wake any poll().
extern "C" void onHangupSignal(int) {
  gHangup = 1;
  if (gWakePipe[1] >= 0) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(gWakePipe[1], &byte, 1);
    errno = savedErrno;
  }
}

bool makeWakePipe() {
  if (gWakePipe[0] >= 0) return true;
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  gWakePipe[0] = fds[0];
  gWakePipe[1] = fds[1];
  return true;
}

void drainWakePipe() {
  if (gWakePipe[0] < 0) return;
  char buf[64];
  while (::read(gWakePipe[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace

HangupSignals::HangupSignals() {
  // A new pipe holds nothing yet; one an earlier object made may.
  const bool fresh = gWakePipe[0] < 0;
  makeWakePipe();
  gHangup = 0;
  if (!fresh) drainWakePipe();
  struct sigaction sa {};
  sa.sa_handler = onHangupSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a blocked call returns EINTR so the door sees the hang-up.
  sa.sa_flags = 0;
  ::sigaction(SIGHUP, &sa, &foundHangup_);
  ::sigaction(SIGTERM, &sa, &foundTerminate_);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &foundPipe_);
  gArmed = true;
}

HangupSignals::~HangupSignals() {
  ::sigaction(SIGHUP, &foundHangup_, nullptr);
  ::sigaction(SIGTERM, &foundTerminate_, nullptr);
  ::sigaction(SIGPIPE, &foundPipe_, nullptr);
  gArmed = false;
  gHangup = 0;
  drainWakePipe();
}

bool sigpipeIgnored() {
  return gArmed;
}

bool hangupSignalled() {
  return gHangup != 0;
}

int hangupWakeFd() {
  makeWakePipe();
  return gWakePipe[0];
}

}  // namespace nox
