#include "line/exact_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <ostream>
#include <string>

#include "tests/support/line_settings.h"

namespace nox {
namespace {

const std::string kTrapLines = "File not found\r\nError  53\r\n";

struct Pty {
  int master = -1;
  int slave = -1;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    ::grantpt(master);
    ::unlockpt(master);
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
  }
  ~Pty() {
    ::close(slave);
    ::close(master);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
};

// What arrives on fd: at least count bytes unless a second passes without
// any, and whatever else is there by then (a doubled CR comes with its line).
std::string readBytes(int fd, std::size_t count) {
  std::string got;
  char buffer[256];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, got.size() < count ? 1000 : 0) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

termios withOutputFlags(int fd, tcflag_t on, tcflag_t off) {
  termios t{};
  EXPECT_EQ(::tcgetattr(fd, &t), 0);
  t.c_oflag = (t.c_oflag | on) & ~off;
  EXPECT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
  EXPECT_EQ(::tcgetattr(fd, &t), 0);
  return t;
}

// However the BBS left the terminal's output processing, the bytes arrive
// as written and the settings are as they were.
TEST(WriteExactlyTest, BytesArriveAsWrittenAndTheSettingsStay) {
  struct Case {
    const char* what;
    tcflag_t on, off;
  };
  const Case cases[] = {
      {"cooked: LF to CR LF", OPOST | ONLCR, OCRNL},
      {"CR to LF", OPOST | OCRNL, ONLCR},
      {"no processing", 0, OPOST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty;
    const termios before = withOutputFlags(pty.slave, c.on, c.off);
    EXPECT_EQ(writeExactly(pty.slave, kTrapLines), 0);
    EXPECT_EQ(readBytes(pty.master, kTrapLines.size()), kTrapLines);
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
    EXPECT_TRUE(testing::sameSettings(before, after));
  }
}

TEST(WriteExactlyTest, APipeTakesTheBytesAsTheyAre) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(writeExactly(ends[1], kTrapLines), 0);
  ::close(ends[1]);
  EXPECT_EQ(readBytes(ends[0], kTrapLines.size()), kTrapLines);
  ::close(ends[0]);
  EXPECT_EQ(writeExactly(ends[1], "x"), EBADF);
}

// A door in a background process group of its own terminal would be stopped
// by a change of settings: it writes through them instead, and ends.
TEST(WriteExactlyTest, ABackgroundGroupLeavesTheSettingsAloneAndIsNotStopped) {
  Pty pty;
  const termios before = withOutputFlags(pty.slave, OPOST | ONLCR, OCRNL);
  const std::string slaveName = ::ptsname(pty.master);
  const pid_t leader = ::fork();
  if (leader == 0) {
    // A session whose controlling terminal is the pty, with a writer that
    // is not in its foreground group.
    ::setsid();
    const int tty = ::open(slaveName.c_str(), O_RDWR);
    const pid_t writer = ::fork();
    if (writer == 0) {
      ::setpgid(0, 0);
      ::_exit(writeExactly(tty, "a\r\n") == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(writer, &status, WUNTRACED);
    if (WIFSTOPPED(status)) ::kill(writer, SIGKILL);
    ::_exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(leader, &status, 0), leader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer was stopped";
  EXPECT_EQ(readBytes(pty.master, 4), "a\r\r\n") << "written through the settings as they are";
  termios after{};
  ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
  EXPECT_TRUE(testing::sameSettings(before, after));
}

// The stream sends nothing before a flush, then everything at once.
TEST(ExactOutputBufferTest, AFlushSendsWhatWasPut) {
  Pty pty;
  withOutputFlags(pty.slave, OPOST | ONLCR, 0);
  ExactOutputBuffer buffer(pty.slave);
  std::ostream out(&buffer);
  out << "File not found"
      << "\r\n"
      << 'E' << "rror  53\r\n";
  EXPECT_EQ(readBytes(pty.master, 0), "");
  out.flush();
  EXPECT_EQ(readBytes(pty.master, kTrapLines.size()), kTrapLines);
}

}  // namespace
}  // namespace nox
