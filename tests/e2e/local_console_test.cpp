// The real door in LOCAL mode on a pseudo-terminal of its own: the local
// console takes the terminal over, draws the game and gives the terminal back.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/door_fixture.h"

namespace nox {
namespace {

namespace fs = std::filesystem;

// Generous for a sanitizer build on a busy machine.
constexpr int kWaitMs = 8000;

std::int64_t msNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool isRaw(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (t.c_iflag & (ICRNL | IXON)) == 0;
}

// What the terminal shows as text: escape sequences dropped. Enough to find a
// phrase that curses wrote in one piece, colour changes inside it included.
std::string plainText(const std::string& drawn) {
  static const std::regex escape("\x1b(\\[[0-9;?>=]*[ -/]*[@-~]|[()][0-9A-Za-z]|[=>78cDEHM])");
  return std::regex_replace(drawn, escape, "");
}

// noxman LOCAL on a fresh pty, started in a directory seeded from data/.
class LocalDoor {
 public:
  LocalDoor() {
    for (const auto& entry : fs::directory_iterator(fs::path(NOX_SOURCE_DIR) / "data")) {
      fs::copy_file(entry.path(), dir_.path() / entry.path().filename());
    }
    int go[2];
    if (pipe(go) != 0) return;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      close(go[1]);
      char byte;
      // Held until the parent has the terminal's settings as they were.
      if (read(go[0], &byte, 1) != 1) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      execl(NOXMAN_BINARY, NOXMAN_BINARY, "LOCAL", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(go[0]);
    before_ = settings();
    if (write(go[1], "g", 1) != 1) ADD_FAILURE() << "could not start the door";
    close(go[1]);
  }
  ~LocalDoor() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool started() const { return pid_ > 0 && master_ >= 0; }
  termios settings() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }
  bool restored() const { return sameSettings(before_, settings()); }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void signal(int sig) { kill(pid_, sig); }

  // Reads the drawing until the text shows or the time is up.
  bool waitForText(const std::string& text) {
    const std::int64_t end = msNow() + kWaitMs;
    while (shown().find(text) == std::string::npos) {
      const std::int64_t left = end - msNow();
      if (left <= 0 || !readSome(static_cast<int>(left))) return false;
    }
    return true;
  }
  // Reads until more than `size` bytes have been drawn.
  bool waitForMore(std::size_t size) {
    const std::int64_t end = msNow() + kWaitMs;
    while (drawn_.size() <= size) {
      const std::int64_t left = end - msNow();
      if (left <= 0 || !readSome(static_cast<int>(left))) return false;
    }
    return true;
  }
  // Reads to the end and returns the wait status; -1 when it never ends.
  int finish() {
    const std::int64_t end = msNow() + kWaitMs;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (msNow() > end) return -1;
      readSome(50);
    }
    reaped_ = true;
    while (readSome(0)) {
    }
    return status;
  }
  std::string shown() const { return plainText(drawn_); }
  const std::string& drawn() const { return drawn_; }

 private:
  bool readSome(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;  // EIO once the door has gone
    drawn_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  testing::TempDir dir_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  termios before_{};
  std::string drawn_;
};

constexpr const char* kTitleText = "to continue...";

TEST(LocalConsole, TitleInRawModeThenF10RecallsToDosAndRestoresTheTerminal) {
  LocalDoor door;
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.waitForText(kTitleText)) << door.shown();
  EXPECT_NE(door.shown().find("V e r s i o n"), std::string::npos);
  EXPECT_NE(door.drawn().find("\u2554"), std::string::npos) << "box drawing as Unicode glyphs";
  EXPECT_TRUE(isRaw(door.settings()));
  door.type("\x1b[21~");
  ASSERT_TRUE(door.waitForText("Sysop has requested that you return to DOS")) << door.shown();
  EXPECT_TRUE(door.waitForText("Door and Returning to DOS")) << door.shown();
  const int status = door.finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(door.restored());
}

TEST(LocalConsole, SigtermEndsTheDoorWithTheTerminalRestored) {
  LocalDoor door;
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.waitForText(kTitleText)) << door.shown();
  EXPECT_TRUE(isRaw(door.settings()));
  door.signal(SIGTERM);
  const int status = door.finish();
  ASSERT_NE(status, -1) << "still running after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status)) << "ends through its own exit path, not by the signal";
  EXPECT_TRUE(door.restored());
}

// Keys typed on the console reach the game: Enter leaves the first title.
TEST(LocalConsole, EnterMovesOnFromTheTitle) {
  LocalDoor door;
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.waitForText(kTitleText));
  const std::size_t before = door.drawn().size();
  door.type("\r");
  EXPECT_TRUE(door.waitForMore(before)) << "the screen changed after Enter";
  door.type("\x1b[21~");
  EXPECT_NE(door.finish(), -1);
  EXPECT_TRUE(door.restored());
}

}  // namespace
}  // namespace nox
