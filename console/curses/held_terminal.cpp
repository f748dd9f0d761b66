#include "console/curses/held_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace nox {
namespace {

// Restoring the terminal must also work from atexit, std::terminate and a
// fatal signal, where no console object is reachable; so the saved settings
// live here, one terminal per process.
struct HeldTerminal {
  std::atomic<bool> held{false};
  termios saved{};
  std::array<char, 128> resetText{};  // plain colours, cursor back
  std::size_t resetLength = 0;
};
HeldTerminal gHeld;

constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, kFatalSignals.size()> gOldFatal{};
std::terminate_handler gOldTerminate = nullptr;

}  // namespace

void restoreHeldTerminal() {
  if (!gHeld.held.exchange(false)) return;
  endwin();
  std::fflush(stdout);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &gHeld.saved);
}

namespace {

// Only async-signal-safe calls: write the reset text, put the settings back,
// then let the old handler (or the default) finish the job.
void onFatalSignal(int sig, siginfo_t* info, void*) {
  if (gHeld.held.exchange(false)) {
    ssize_t ignored = write(STDOUT_FILENO, gHeld.resetText.data(), gHeld.resetLength);
    (void)ignored;
    tcsetattr(STDIN_FILENO, TCSANOW, &gHeld.saved);
  }
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (kFatalSignals[i] == sig) sigaction(sig, &gOldFatal[i], nullptr);
  }
  // A fault repeats by itself on return; a sent signal must be raised again.
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

void onTerminate() {
  restoreHeldTerminal();
  if (gOldTerminate != nullptr) gOldTerminate();
  std::abort();
}

void appendCapability(const char* name) {
  const char* text = tigetstr(const_cast<char*>(name));
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
  const std::size_t len = std::strlen(text);
  if (gHeld.resetLength + len > gHeld.resetText.size()) return;
  std::memcpy(gHeld.resetText.data() + gHeld.resetLength, text, len);
  gHeld.resetLength += len;
}

// A resize is a signal; its handler only wakes the door's wait through a pipe.
int gResizePipe[2] = {-1, -1};

extern "C" void onResizeSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  ssize_t ignored = write(gResizePipe[1], &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

}  // namespace

// Called once curses owns the terminal; the hooks are installed once per process.
void holdTerminalSettings(const termios& saved) {
  static bool hooksInstalled = false;
  gHeld.saved = saved;
  gHeld.resetLength = 0;
  for (const char* cap : {"sgr0", "cnorm"}) appendCapability(cap);
  gHeld.held = true;
  if (hooksInstalled) return;
  hooksInstalled = true;
  std::atexit(restoreHeldTerminal);
  gOldTerminate = std::set_terminate(onTerminate);
  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &action, &gOldFatal[i]);
  }
}

int watchResizes() {
  if (gResizePipe[0] >= 0) return gResizePipe[0];
  if (pipe2(gResizePipe, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = onResizeSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
  return gResizePipe[0];
}

// True when a resize was signalled since the last call.
bool takeResizeSignal() {
  char buf[64];
  bool signalled = false;
  while (gResizePipe[0] >= 0 && read(gResizePipe[0], buf, sizeof buf) > 0) signalled = true;
  return signalled;
}

}  // namespace nox
