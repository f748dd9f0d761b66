#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

#include "console/console.h"
#include "tests/support/fakes.h"
#include "tests/support/line_settings.h"

namespace nox {
namespace {

using testing::isRaw;
using testing::sameSettings;

// Exit codes a child uses to say which of its checks failed.
constexpr int kNotAttached = 10, kNotRaw = 11, kNoKeys = 12, kStillAttached = 13, kNotRestored = 14,
              kNoReason = 15, kEarly = 16, kNotRipe = 17;

// A child process on a fresh pseudo-terminal, driven from the master side.
class PtyChild {
 public:
  explicit PtyChild(const std::function<int()>& body) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) std::_Exit(body());
  }
  ~PtyChild() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }
  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  termios settings() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }
  // Reads what the child draws until the text appears or timeoutMs pass.
  bool waitFor(const std::string& text, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return false;
    }
    return true;
  }
  // Drains the output and returns the child's wait status.
  int finish() {
    while (readSome(5000)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }

  std::string output;

 private:
  bool readSome(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;  // EIO once the child has gone
    output.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
};

void useTerminal(const char* term) {
  if (term == nullptr)
    unsetenv("TERM");
  else
    setenv("TERM", term, 1);
  setenv("LC_ALL", "C.UTF-8", 1);
}

// Keys wait on the console's descriptor; nothing more for ten seconds: false.
bool keysArrive(Console& console) {
  pollfd p{console.waitFd(), POLLIN, 0};
  return poll(&p, 1, 10'000) == 1;
}

TEST(HostConsole, HeadlessKeepsTheModelAndHasNoKeys) {
  testing::FakeClock clock;
  auto console = makeHostConsole(clock);
  console->screen().write("HELLO");
  console->present();
  EXPECT_EQ(console->screen().rowTextTrimmed(1), "HELLO");
  EXPECT_EQ(console->readKey(), "");
  EXPECT_FALSE(console->takeSysopEvent());
  EXPECT_EQ(console->waitFd(), -1);
  EXPECT_EQ(console->pendingKeyDelayMs(), -1);
}

// The child's settings must come back exactly however the terminal is left.
struct Unusable {
  const char* name;
  const char* term;
};
void PrintTo(const Unusable& c, std::ostream* os) {
  *os << c.name;
}

class UnusableTerminal : public ::testing::TestWithParam<Unusable> {};

TEST_P(UnusableTerminal, StaysHeadlessAndLeavesTheTerminalAlone) {
  const char* term = GetParam().term;
  PtyChild child([term] {
    useTerminal(term);
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    testing::FakeClock clock;
    auto console = makeHostConsole(clock);
    if (console->attachTerminal().empty()) return kNoReason;
    if (console->waitFd() != -1) return kStillAttached;
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    return sameSettings(before, after) ? 0 : kNotRestored;
  });
  ASSERT_TRUE(child.started());
  const int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(child.output, "") << "a headless console writes nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableTerminal,
                         ::testing::Values(Unusable{"noTerm", nullptr}, Unusable{"empty", ""},
                                           Unusable{"unknown", "no-such-terminal-xyz"},
                                           Unusable{"dumb", "dumb"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(HostConsole, NotATerminalStaysHeadless) {
  PtyChild child([] {
    useTerminal("xterm-256color");
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    testing::FakeClock clock;
    auto console = makeHostConsole(clock);
    if (!console->attachTerminal().empty()) return kNoReason;  // no terminal is no fault
    return console->waitFd() == -1 ? 0 : kStillAttached;
  });
  ASSERT_TRUE(child.started());
  const int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(child.output, "");
}

// Attached: raw while it runs, draws glyphs, decodes keys from the line, and
// gives the settings back exactly when it is destroyed.
TEST(HostConsole, AttachedDrawsDecodesAndRestores) {
  PtyChild child([] {
    useTerminal("xterm-256color");
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    {
      testing::FakeClock clock;
      auto console = makeHostConsole(clock);
      if (!console->attachTerminal().empty() || console->waitFd() < 0) return kNotAttached;
      termios during{};
      tcgetattr(STDIN_FILENO, &during);
      if (!isRaw(during)) return kNotRaw;
      TextScreen& s = console->screen();
      s.moveCursor(2, 3);
      s.setColour(14, 1);
      s.write("\x01\xdb READY");
      console->present();
      bool up = false, f10 = false, letter = false;
      while (!(up && f10 && letter) && keysArrive(*console)) {
        for (std::string key = console->readKey(); !key.empty(); key = console->readKey()) {
          up = up || key == std::string{'\0', 72};
          letter = letter || key == "q";
        }
        f10 = console->takeSysopEvent() || f10;
      }
      if (!(up && f10 && letter)) return kNoKeys;
    }
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    return sameSettings(before, after) ? 0 : kNotRestored;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("READY")) << child.output;
  EXPECT_NE(child.output.find("\u263a\u2588"), std::string::npos) << "CP437 1 and 0xDB as glyphs";
  child.send("\x1b[A");
  child.send("\x1b[21~q");
  const int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A lone ESC is key 27 once 50 ms have passed on the console's clock with
// nothing after it; until then it is pending, and says how long it waits.
TEST(HostConsole, ALoneEscapeRipensOnTheClock) {
  PtyChild child([] {
    useTerminal("xterm-256color");
    testing::FakeClock clock;
    auto console = makeHostConsole(clock);
    if (!console->attachTerminal().empty()) return kNotAttached;
    console->screen().write("READY");
    console->present();
    if (!keysArrive(*console)) return kNoKeys;
    if (!console->readKey().empty() || console->pendingKeyDelayMs() != 50) return kEarly;
    clock.advance(49);
    if (!console->readKey().empty() || console->pendingKeyDelayMs() != 1) return kEarly;
    clock.advance(1);
    if (console->readKey() != "\x1b" || console->pendingKeyDelayMs() != -1) return kNotRipe;
    return 0;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor("READY")) << child.output;
  child.send("\x1b");
  const int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

struct FatalEnd {
  const char* name;
  void (*end)();
  bool bySignal;
};
void PrintTo(const FatalEnd& c, std::ostream* os) {
  *os << c.name;
}

void endByTerminate() {
  std::terminate();
}
void endBySegv() {
  raise(SIGSEGV);
}
void endByExit() {
  std::exit(3);
}

class FatalExit : public ::testing::TestWithParam<FatalEnd> {};

TEST_P(FatalExit, TerminalSettingsComeBack) {
  const FatalEnd how = GetParam();
  PtyChild child([how] {
    useTerminal("xterm-256color");
    char go[8];
    if (read(STDIN_FILENO, go, sizeof go) <= 0) return 1;  // the parent has its snapshot
    static testing::FakeClock clock;
    static auto console = makeHostConsole(clock);  // never destroyed: only the hooks can restore
    console->attachTerminal();
    console->screen().write("ATTACHED");
    console->present();
    how.end();
    return 0;
  });
  ASSERT_TRUE(child.started());
  const termios before = child.settings();
  child.send("go\n");
  ASSERT_TRUE(child.waitFor("ATTACHED")) << child.output;
  const int status = child.finish();
  EXPECT_EQ(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 3), how.bySignal)
      << status << child.output;
  EXPECT_TRUE(sameSettings(before, child.settings()));
}

INSTANTIATE_TEST_SUITE_P(Cases, FatalExit,
                         ::testing::Values(FatalEnd{"terminate", endByTerminate, true},
                                           FatalEnd{"segv", endBySegv, true},
                                           FatalEnd{"exit", endByExit, false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace nox
