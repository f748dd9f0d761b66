// The program's console: the screen model, drawn on the terminal of
// standard input and output once it is attached, by the terminal view the
// console module brings (console/terminal_view.h). Keys are read as raw
// bytes from fd 0 and decoded here.
#include <dlfcn.h>
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "base/clock.h"
#include "base/program_module.h"
#include "console/console.h"
#include "console/key_decoder.h"
#include "console/terminal_view.h"

namespace nox {

namespace {

constexpr std::uint8_t kCtrlL = 12;

class HostConsole final : public Console {
 public:
  explicit HostConsole(Clock& clock) : clock_(clock) {}
  ~HostConsole() override { detach(); }

  TextScreen& screen() override { return screen_; }
  std::string readKey() override;
  bool takeSysopEvent() override;
  void present() override;
  std::string attachTerminal() override;
  bool headless() const override { return !view_; }
  // One descriptor for the keys and the resize signal.
  int waitFd() const override { return view_ && !inputClosed_ ? waitFd_ : -1; }
  std::int64_t pendingKeyDelayMs() const override;

 private:
  void pumpInput();
  void detach();

  Clock& clock_;
  TextScreen screen_;
  KeyDecoder decoder_;
  std::unique_ptr<TerminalView> view_;  // set while attached
  bool inputClosed_ = false;
  bool redrawWhole_ = false;  // Ctrl-L: draw everything afresh
  int waitFd_ = -1;
};

std::string HostConsole::readKey() {
  pumpInput();
  return decoder_.takeKey();
}

bool HostConsole::takeSysopEvent() {
  pumpInput();
  return decoder_.takeSysopEvent();
}

std::int64_t HostConsole::pendingKeyDelayMs() const {
  const std::int64_t deadline = decoder_.deadlineMs();
  if (deadline < 0) return -1;
  return std::max<std::int64_t>(0, deadline - clock_.monotonicMs());
}

void HostConsole::pumpInput() {
  if (!view_ || inputClosed_) return;
  const std::int64_t now = clock_.monotonicMs();
  unsigned char buf[256];
  // Bounded, so a flood of input cannot hold the door here.
  for (int rounds = 0; rounds < 16; ++rounds) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;  // a look, never a wait
    if ((p.revents & POLLIN) == 0) {
      // Hung up with nothing left to read: stop waking the door for it.
      inputClosed_ = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
      break;
    }
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {
      inputClosed_ = true;
      break;
    }
    for (ssize_t i = 0; i < n; ++i) {
      // Ctrl-L is the sysop's, as in every full-screen program: draw it all again.
      if (buf[i] == kCtrlL) {
        redrawWhole_ = true;
      } else {
        decoder_.push(buf[i], now);
      }
    }
    if (static_cast<std::size_t>(n) < sizeof buf) break;
  }
  decoder_.expire(now);
}

void HostConsole::present() {
  if (!view_) return;
  view_->present(screen_, redrawWhole_);
  redrawWhole_ = false;
}

std::string HostConsole::attachTerminal() {
  if (view_ || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return {};
  std::string problem;
  view_ = openTerminalView(problem);
  if (!view_) return problem;
  waitFd_ = STDIN_FILENO;
  if (const int resizes = view_->resizeFd(); resizes >= 0) {
    const int poller = epoll_create1(EPOLL_CLOEXEC);
    epoll_event in{EPOLLIN, {.fd = STDIN_FILENO}};
    epoll_event resized{EPOLLIN, {.fd = resizes}};
    if (poller >= 0 && epoll_ctl(poller, EPOLL_CTL_ADD, STDIN_FILENO, &in) == 0 &&
        epoll_ctl(poller, EPOLL_CTL_ADD, resizes, &resized) == 0) {
      waitFd_ = poller;
    } else if (poller >= 0) {
      close(poller);
    }
  }
  present();
  return {};
}

void HostConsole::detach() {
  if (!view_) return;
  view_->detach(screen_);
  view_.reset();
  if (waitFd_ != STDIN_FILENO && waitFd_ >= 0) close(waitFd_);
  waitFd_ = -1;
}

}  // namespace

std::unique_ptr<TerminalView> openTerminalView(std::string& problem) {
  std::string tried;
  void* module = openProgramModule("noxman-console.so", tried);
  if (module == nullptr) {
    problem = "the console module cannot be loaded: " + tried;
    return nullptr;
  }
  // Never unloaded: the terminal's restore runs from atexit and signal
  // handlers inside it.
  const auto open = reinterpret_cast<OpenTerminalView>(dlsym(module, kOpenTerminalViewSymbol));
  if (open == nullptr) {
    problem = std::string("the console module has no ") + kOpenTerminalViewSymbol;
    return nullptr;
  }
  return std::unique_ptr<TerminalView>(open(problem));
}

#if defined(__SANITIZE_ADDRESS__)
// ncurses keeps a cache of parameterised strings, built with tsearch, that
// only its own exit routine frees; the door has no tsearch of its own.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:tsearch\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

std::unique_ptr<Console> makeHostConsole(Clock& clock) {
  return std::make_unique<HostConsole>(clock);
}

}  // namespace nox
