// The real door in BBS mode with the caller on a pseudo-terminal, as a BBS
// on this host starts it: the pty slave as standard input and output.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/support/door_fixture.h"
#include "tests/support/pty_door.h"

namespace nox {
namespace {

using Ms = std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kCaller = "Joe Caller";
const std::string kPausePrompt =
    "\r\n\x1b[1;37;40m                         Press [\x1b[1;31;40mENTER\x1b[1;37;40m] to "
    "continue...";
// Long enough for a sanitizer build on a busy machine; a door that waits for
// a stall limit or the idle timeout is far beyond it.
constexpr int kExitBoundMs = 3000;

std::string doorSys() {
  std::string text = "COM1:\n";
  for (int line = 2; line <= 25; ++line) {
    text += line == 10 ? kCaller : line == 19 ? "30" : line == 20 ? "GR" : "0";
    text += '\n';
  }
  return text;
}

// One run of noxman on a pty in a fresh door directory.
class DoorOnPty {
 public:
  explicit DoorOnPty(bool controllingTty) {
    const std::string dir = home_.path().string();
    home_.write("Nox.cfg", "Test BBS\r\nSy\r\nOp\r\n" + dir + "/DOOR.SYS\r\n" + dir +
                               "/color.scr\r\n" + dir + "/mono.bbs\r\nNO\r\nN\r\nU\r\n");
    home_.write("board.txt", "GAP\r\n");
    home_.write("DOOR.SYS", doorSys());
    std::filesystem::copy_file(std::filesystem::path(NOX_SOURCE_DIR) / "data/nox.dat",
                               home_.path() / "nox.dat");
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt(master_);
    ::unlockpt(master_);
    const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    termios cooked{};
    ::tcgetattr(slave, &cooked);
    cooked.c_lflag |= ECHO | ICANON | ISIG;
    cooked.c_oflag |= OPOST | ONLCR;
    ::tcsetattr(slave, TCSANOW, &cooked);
    ::tcgetattr(master_, &found_);
    start(slave, controllingTty, dir);
    ::close(slave);
  }
  ~DoorOnPty() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    hangUp();
  }

  // Everything the caller receives until `marker` has arrived (or the wait ends).
  std::string readUntil(const std::string& marker, int waitMs = 5000) {
    const auto until = SteadyClock::now() + Ms(waitMs);
    while (received_.find(marker) == std::string::npos && readSome(until)) {
    }
    const std::size_t end = received_.find(marker);
    const std::size_t cut = end == std::string::npos ? received_.size() : end + marker.size();
    std::string got = received_.substr(0, cut);
    received_.erase(0, cut);
    return got;
  }
  // What arrives within waitMs.
  std::string readFor(int waitMs) {
    const auto until = SteadyClock::now() + Ms(waitMs);
    while (readSome(until)) {
    }
    return std::exchange(received_, {});
  }
  // The door discards type-ahead when it starts to read, as a modem door
  // does; like a human, the caller types once the door sleeps in its wait.
  void type(const std::string& keys) {
    testing::waitUntilWaiting(pid_);
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void hangUp() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // The exit status once the door has ended within waitMs.
  std::optional<int> waitExit(int waitMs) {
    const auto until = SteadyClock::now() + Ms(waitMs);
    while (SteadyClock::now() < until) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      ::usleep(2000);
    }
    return std::nullopt;
  }
  termios slaveSettings() const {
    termios now{};
    ::tcgetattr(master_, &now);  // a master reports its slave's settings
    return now;
  }
  const termios& found() const { return found_; }
  std::string file(const std::string& name) const { return home_.read(name); }

 private:
  void start(int slave, bool controllingTty, const std::string& dir) {
    const std::string errPath = dir + "/stderr.txt";
    const std::string cfg = dir + "/Nox.cfg";
    pid_ = ::fork();
    if (pid_ != 0) return;
    ::setsid();
    if (controllingTty) ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execl(NOXMAN_BINARY, NOXMAN_BINARY, cfg.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool readSome(SteadyClock::time_point until) {
    const auto left = std::chrono::duration_cast<Ms>(until - SteadyClock::now()).count();
    if (left <= 0 || master_ < 0) return false;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    received_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  testing::TempDir home_;
  int master_ = -1;
  pid_t pid_ = -1;
  termios found_{};
  std::string received_;
};

bool everyLineFeedAfterCarriageReturn(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return bytes.find("\r\r\n") == std::string::npos;
}

std::string savedRow() {
  return "\"" + std::string(kCaller) + "\",\"" + SystemClock().dateText() + "\"";
}

TEST(BbsLineTest, VisitOnTheLineIsRawExactAndHandsTheLineBack) {
  DoorOnPty door(true);
  const std::string first = door.readUntil(kPausePrompt);
  ASSERT_TRUE(first.ends_with(kPausePrompt)) << first;
  EXPECT_TRUE(first.starts_with("\x1b[2J")) << first;
  EXPECT_TRUE(everyLineFeedAfterCarriageReturn(first)) << first;

  const termios running = door.slaveSettings();
  EXPECT_EQ(running.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(running.c_oflag & OPOST, 0u);
  EXPECT_EQ(running.c_iflag & (IXON | ICRNL), 0u);

  // Enter through the two titles, the champion and the statistics; 4 leaves.
  for (const char* marker : {"< NOXMAN >", "Last Months Nox Champion", "Your Nox Statistics"}) {
    door.type("\r");
    const std::string screen = door.readUntil(kPausePrompt);
    EXPECT_NE(screen.find(marker), std::string::npos) << screen;
    EXPECT_TRUE(everyLineFeedAfterCarriageReturn(screen)) << screen;
  }
  door.type("\r");
  EXPECT_NE(door.readUntil("of your choice: ").find("4. Exit Game"), std::string::npos);
  door.type("4");
  EXPECT_TRUE(door.readUntil("Please Wait...").starts_with("4\r\n"));
  const std::optional<int> status = door.waitExit(kExitBoundMs);
  ASSERT_TRUE(status.has_value()) << "the door did not end";
  EXPECT_TRUE(WIFEXITED(*status)) << *status;

  const termios after = door.slaveSettings();
  const termios& found = door.found();
  EXPECT_EQ(after.c_iflag, found.c_iflag);
  EXPECT_EQ(after.c_oflag, found.c_oflag);
  EXPECT_EQ(after.c_cflag, found.c_cflag);
  EXPECT_EQ(after.c_lflag, found.c_lflag);
  EXPECT_NE(door.file("nox.dat").find(savedRow()), std::string::npos) << door.file("nox.dat");
  EXPECT_EQ(door.file("stderr.txt"), "");
}

TEST(BbsLineTest, CallerXoffHoldsTheNextScreenUntilXon) {
  DoorOnPty door(true);
  ASSERT_TRUE(door.readUntil(kPausePrompt).ends_with(kPausePrompt));
  door.type("\x13\r");
  EXPECT_EQ(door.readFor(500), "") << "the door sent while the caller held XOFF";
  door.type("\x11");
  const std::string next = door.readUntil(kPausePrompt);
  EXPECT_NE(next.find("< NOXMAN >"), std::string::npos) << next;
  EXPECT_EQ(next.find('\x13'), std::string::npos);
}

// With the line as controlling terminal the hang-up also brings SIGHUP;
// without it the door must notice the dead line by itself.
class BbsHangUpTest : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Ttys, BbsHangUpTest, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "Controlling" : "Plain"; });

TEST_P(BbsHangUpTest, HangingUpSavesTheVisitAndEndsTheDoorPromptly) {
  DoorOnPty door(GetParam());
  // At the main menu the caller has been admitted, so the visit counts.
  for (int pause = 0; pause < 4; ++pause) {
    ASSERT_TRUE(door.readUntil(kPausePrompt).ends_with(kPausePrompt)) << pause;
    door.type("\r");
  }
  ASSERT_NE(door.readUntil("of your choice: ").find("4. Exit Game"), std::string::npos);
  const auto hungUpAt = SteadyClock::now();
  door.hangUp();
  const std::optional<int> status = door.waitExit(kExitBoundMs);
  const auto tookMs = std::chrono::duration_cast<Ms>(SteadyClock::now() - hungUpAt).count();
  ASSERT_TRUE(status.has_value()) << "the door is still running after a hang-up";
  EXPECT_TRUE(WIFEXITED(*status)) << *status;
  ::testing::Test::RecordProperty("exit_after_hangup_ms", std::to_string(tookMs));
  EXPECT_NE(door.file("nox.dat").find(savedRow()), std::string::npos) << door.file("nox.dat");
  EXPECT_EQ(door.file("stderr.txt"), "");
}

}  // namespace
}  // namespace nox
