// The installed programs, run the way BBS packages run a native door: on a
// pseudo-terminal left cooked (as WWIV leaves it) or raw with the door as the
// session leader (as Envy does), with drop files as those packages write them.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/door_fixture.h"
#include "tests/support/pty_door.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct CommandResult {
  int status;
  std::string output;
};

CommandResult runCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return {-1, ""};
  std::string output;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
    output.append(buffer.data(), n);
  const int raw = ::pclose(pipe.release());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

std::string quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

std::string bytesOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// One install for the whole suite, into a prefix of its own.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "nox-install-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    prefix_ = pattern;
    const fs::path build = fs::path(NOXMAN_BINARY).parent_path();
    const CommandResult r =
        runCommand("cmake --install " + quoted(build) + " --prefix " + quoted(prefix_) + " 2>&1");
    installStatus_ = r.status;
    installLog_ = r.output;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(prefix_, ec);
  }
  void SetUp() override { ASSERT_EQ(installStatus_, 0) << installLog_; }

  static fs::path prefix_;
  static int installStatus_;
  static std::string installLog_;
};

fs::path Installed::prefix_;
int Installed::installStatus_ = -1;
std::string Installed::installLog_;

TEST_F(Installed, EveryFileLandsUnderThePrefix) {
  for (const char* program : {"bin/noxman", "bin/noxsetup"}) {
    EXPECT_EQ(::access((prefix_ / program).c_str(), X_OK), 0) << program;
  }
  EXPECT_EQ(bytesOf(prefix_ / "share/noxman/nox.dat"), bytesOf(NOX_SOURCE_DIR "/data/nox.dat"));
  EXPECT_EQ(bytesOf(prefix_ / "share/noxman/nox.txt"), bytesOf(NOX_SOURCE_DIR "/data/nox.txt"));
  const struct {
    const char* page;
    const char* title;
  } pages[] = {{"noxman.6.gz", ".TH NOXMAN 6 "}, {"noxsetup.6.gz", ".TH NOXSETUP 6 "}};
  for (const auto& p : pages) {
    const CommandResult text =
        runCommand("gzip -dc " + quoted(prefix_ / "share/man/man6" / p.page));
    EXPECT_EQ(text.status, 0) << p.page;
    EXPECT_NE(text.output.find(p.title), std::string::npos) << p.page;
  }
}

TEST_F(Installed, NoxmanWithoutArgumentsKeepsItsThreeLines) {
  const CommandResult r = runCommand(quoted(prefix_ / "bin/noxman") + " </dev/null 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, "\nInvalid command line parameters.\n\n");
}

enum class Leaves { cookedChild, rawLeader };

struct BbsCase {
  const char* name;
  Leaves line;
  std::string setupChoice;
  std::string dropFileName;
  std::string dropFile;
  std::string caller;
};

// WWIV: its DORINFO1.DEF, LF line ends; the door under a session leader on a
// cooked line.
BbsCase wwivCase() {
  return {"WWIV",
          Leaves::cookedChild,
          "5",
          "dorinfo1.def",
          joined({"Test BBS", "Sy", "Op", "COM1", "38400 BAUD,N,8,1", "0", "Ada", "Lovelace",
                  "London", "1", "100", "45", "-1"},
                 "\n"),
          "Ada Lovelace"};
}

// Envy: door.sys in lower case with CR LF; the door itself leads the session
// on a raw line.
BbsCase envyCase() {
  return {"Envy",
          Leaves::rawLeader,
          "3",
          "door.sys",
          joined({"COM1:",     "38400",      "8",        "1",  "38400",
                  "Y",         "N",          "Y",        "Y",  "Grace Hopper",
                  "Arlington", "555-0100",   "555-0101", "",   "100",
                  "1",         "12-01-2025", "3600",     "60", "GR",
                  "25",        "N",          "",         "",   "",
                  "",          "",           "",         "",   "",
                  ""},
                 "\r\n"),
          "Grace Hopper"};
}

struct RunningDoor {
  pid_t waited = -1;  // the process whose end is the door's end
  pid_t door = -1;    // the door itself
  int master = -1;
  int errors = -1;  // the door's standard error
};

void setLine(int fd, Leaves line) {
  termios t{};
  ::tcgetattr(fd, &t);
  if (line == Leaves::rawLeader) {
    ::cfmakeraw(&t);
  } else {
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_iflag |= ICRNL;
    t.c_oflag |= OPOST | ONLCR;
  }
  ::tcsetattr(fd, TCSANOW, &t);
}

// Only async-signal-safe calls after the fork.
[[noreturn]] void becomeTheBbsSide(const std::string& slave, const std::string& doorDir,
                                   Leaves line, int errWrite, int pidWrite,
                                   const std::string& noxman) {
  ::setsid();
  if (::chdir(doorDir.c_str()) != 0) ::_exit(125);
  const int fd = ::open(slave.c_str(), O_RDWR);  // the controlling terminal
  if (fd < 0) ::_exit(126);
  setLine(fd, line);
  ::dup2(fd, 0);
  ::dup2(fd, 1);
  ::dup2(errWrite, 2);
  if (fd > 2) ::close(fd);
  if (line == Leaves::rawLeader) {
    ::execl(noxman.c_str(), "noxman", "Nox.cfg", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const pid_t door = ::fork();
  if (door == 0) {
    ::execl(noxman.c_str(), "noxman", "Nox.cfg", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The stand-in BBS outlives the hang-up to report how the door ended.
  ::signal(SIGHUP, SIG_IGN);
  (void)!::write(pidWrite, &door, sizeof door);
  int status = 0;
  while (::waitpid(door, &status, 0) < 0 && errno == EINTR) {
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

RunningDoor startDoor(const fs::path& noxman, const fs::path& doorDir, Leaves line) {
  RunningDoor run;
  run.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (run.master < 0 || ::grantpt(run.master) != 0 || ::unlockpt(run.master) != 0) return run;
  const std::string slave = ::ptsname(run.master);
  const std::string program = noxman.string();
  int errPipe[2];
  int pidPipe[2];
  if (::pipe2(errPipe, O_CLOEXEC) != 0 || ::pipe2(pidPipe, O_CLOEXEC) != 0) return run;
  const std::string directory = doorDir.string();
  const pid_t child = ::fork();
  if (child == 0) becomeTheBbsSide(slave, directory, line, errPipe[1], pidPipe[1], program);
  ::close(errPipe[1]);
  ::close(pidPipe[1]);
  run.waited = child;
  run.errors = errPipe[0];
  run.door = child;
  if (line == Leaves::cookedChild &&
      ::read(pidPipe[0], &run.door, sizeof run.door) != sizeof run.door) {
    run.door = -1;
  }
  ::close(pidPipe[0]);
  return run;
}

// Reads what the caller sees until `want` appears, pressing Enter at every
// pause prompt on the way. False when the line closes or time runs out.
bool readUntil(int master, pid_t door, std::string& seen, const std::string& want) {
  const std::string pause = "to continue...";
  std::size_t answered = 0;
  const auto deadline = Clock::now() + 15s;
  while (seen.find(want) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t at = seen.find(pause); at != std::string::npos;
         at = seen.find(pause, at + 1)) {
      if (at < answered) continue;
      answered = at + 1;
      nox::testing::waitUntilWaiting(door);
      if (::write(master, "\r", 1) != 1) return false;
    }
  }
  return true;
}

std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Waits up to the deadline; the exit status, or -1 when still running.
int waitFor(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  while (Clock::now() < deadline) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(5ms);
  }
  return -1;
}

class BehindABbs : public Installed, public ::testing::WithParamInterface<BbsCase> {
 protected:
  // A door directory as the README lays it out: the starter files, then
  // noxsetup answered for this BBS.
  void prepareDoorDirectory() {
    for (const auto& entry : fs::directory_iterator(prefix_ / "share/noxman")) {
      fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    }
    const BbsCase& c = GetParam();
    writeBytes(dir.path() / c.dropFileName, c.dropFile);
    const fs::path d = dir.path();
    const std::vector<std::string> answers = {c.setupChoice,
                                              "Test BBS",
                                              "Sy",
                                              "Op",
                                              (d / c.dropFileName).string(),
                                              (d / "color.ans").string(),
                                              (d / "mono.asc").string(),
                                              "NO",
                                              "N",
                                              "U"};
    writeBytes(d / "answers", joined(answers, "\n"));
    const CommandResult setup = runCommand("cd " + quoted(dir.path()) + " && " +
                                           quoted(prefix_ / "bin/noxsetup") + " <answers 2>&1");
    ASSERT_EQ(setup.status, 0) << setup.output;
    fs::remove(dir.path() / "answers");
  }

  nox::testing::TempDir dir;
};

TEST_P(BehindABbs, TheCallerGetsCrLfWithoutEchoAndAHangUpSavesTheVisit) {
  const BbsCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(prepareDoorDirectory());
  RunningDoor run = startDoor(prefix_ / "bin/noxman", dir.path(), c.line);
  ASSERT_GE(run.master, 0);
  ASSERT_GT(run.door, 0);

  std::string seen;
  const bool admitted = readUntil(run.master, run.door, seen, "Nox Bucks = $1,000");
  termios t{};
  ::tcgetattr(run.master, &t);

  const auto hangUp = Clock::now();
  ::kill(run.door, SIGHUP);
  ::close(run.master);
  int status = waitFor(run.waited, hangUp + 5s);
  const auto took = Clock::now() - hangUp;
  if (status < 0) {
    ::kill(run.door, SIGKILL);
    ::kill(run.waited, SIGKILL);
    status = waitFor(run.waited, Clock::now() + 5s);
    ADD_FAILURE() << "the door was still running 5 s after the hang-up";
  }
  const std::string errors = drain(run.errors);
  ::close(run.errors);

  ASSERT_TRUE(admitted) << seen;
  EXPECT_NE(seen.find(c.caller), std::string::npos);
  // The door's own CR LF, untouched by the line discipline.
  EXPECT_EQ(seen.find("\r\r\n"), std::string::npos);
  for (std::size_t at = seen.find('\n'); at != std::string::npos; at = seen.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && seen[at - 1] == '\r') << "bare LF at byte " << at;
  }
  // No echo, no line editing, no CR-to-NL for the caller's keys.
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_EQ(t.c_iflag & ICRNL, 0u);
  EXPECT_FALSE((t.c_oflag & OPOST) && (t.c_oflag & ONLCR));

  EXPECT_EQ(status, 0);
  EXPECT_LT(took, 5s);
  EXPECT_EQ(errors, "");
  const std::string players = bytesOf(dir.path() / "nox.dat");
  EXPECT_NE(players.find("\"" + c.caller + "\","), std::string::npos) << players;
  EXPECT_TRUE(fs::exists(dir.path() / "color.ans"));
  EXPECT_TRUE(fs::exists(dir.path() / "mono.asc"));
  std::printf(
      "[ %s ] the door ended %lld ms after the hang-up\n", c.name,
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

INSTANTIATE_TEST_SUITE_P(Packages, BehindABbs, ::testing::Values(wwivCase(), envyCase()),
                         [](const ::testing::TestParamInfo<BbsCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
