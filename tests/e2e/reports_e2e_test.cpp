// The real door telling what happened: the options, a failure before the
// caller is reached, standard error beside or on the caller's line, and a
// caller on a port text that names no port.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/line_settings.h"
#include "tests/support/other_user.h"
#include "tests/support/pty_door.h"
#include "tests/support/run_command.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::PtyDoor;
using testing::shellQuoted;
using testing::TempDir;

constexpr int kExitBoundMs = 5000;
const std::string kTrapTexts53 =
    "File not found\r\nPlease notify SYSOP, Program failure in NOXMAN\r\nError  53\r\n";

// The program in a door directory below dir holding only nox.dat, its
// standard output and error kept in dir: what it printed, its status, and
// whether it left a file.
struct Ran {
  int status;
  std::string out, err;
  bool leftNothing;
};

const std::string kEmptyPlayers = "\"\",\"\",\"\"\r\n";

Ran runIn(const TempDir& dir, const std::string& args, const std::string& redirect = "") {
  const fs::path door = dir.path() / "door";
  fs::create_directory(door);
  testing::writeBytes(door / "nox.dat", kEmptyPlayers);
  const std::string command = "cd " + shellQuoted(door) + " && " + shellQuoted(NOXMAN_BINARY) +
                              " " + args + " >../out.txt 2>../err.txt" + redirect +
                              " </dev/null; echo $?";
  const testing::CommandResult result = testing::runCommand(command);
  const bool leftNothing = std::distance(fs::directory_iterator(door), {}) == 1;
  Ran ran{std::stoi(result.output), dir.read("out.txt"), dir.read("err.txt"), leftNothing};
  fs::remove_all(door);
  return ran;
}

TEST(ReportsEndToEnd, OptionsAnswerAndLeaveNoFile) {
  struct Case {
    const char* args;
    int status;
    const char* out;  // a part of standard output
    const char* err;  // a part of standard error
  };
  const Case cases[] = {
      {"--help", 0, "Usage: noxman CFG", ""},
      {"--version", 0, "noxman 3.0\n", ""},
      {"--bogus Nox.cfg", 2, "", "noxman: unknown option --bogus\nTry 'noxman --help'\n"},
      {"--check", 1, "FAIL  configuration: error 53 (file not found)", ""},
      {"--check LOCAL", 1, "FAIL  nox.txt: error 53", ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const Ran ran = runIn(dir, c.args);
    EXPECT_EQ(ran.status, c.status) << c.args;
    EXPECT_NE(ran.out.find(c.out), std::string::npos) << c.args << ": " << ran.out;
    EXPECT_NE(ran.err.find(c.err), std::string::npos) << c.args << ": " << ran.err;
    if (*c.err == '\0') {
      EXPECT_EQ(ran.err, "") << c.args;
    }
    // A usage error is its line and the hint, never the whole help.
    if (c.status == 2) {
      EXPECT_EQ(ran.err.find("Usage:"), std::string::npos) << c.args;
    }
    EXPECT_TRUE(ran.leftNothing) << c.args;
  }
}

// Standard error apart from standard output (a BBS that logs it) gets the
// failure's line; standard error that is the same pipe as standard output
// (the caller's line) gets nothing beyond the trap's texts.
TEST(ReportsEndToEnd, StandardErrorOnlyWhenItIsNotTheCallersLine) {
  TempDir dir;
  const Ran apart = runIn(dir, "nosuch.cfg");
  EXPECT_EQ(apart.status, 1);
  EXPECT_EQ(apart.out, kTrapTexts53);
  EXPECT_EQ(apart.err, "noxman: error 53 (file not found): open for reading \"" +
                           (dir.path() / "door/nosuch.cfg").string() +
                           "\": No such file or directory\n");
  const Ran together = runIn(dir, "nosuch.cfg", " 2>&1");
  EXPECT_EQ(together.status, 1);
  EXPECT_EQ(together.out, kTrapTexts53);
}

// A door directory the door's user may not write: nox.Err and nox.log are
// out of reach, and standard error still tells the sysop both failures.
TEST(ReportsEndToEnd, ADoorDirectoryTheDoorMayNotWriteStillReports) {
  if (const std::string why = testing::whyNoOtherUsers(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const fs::path door = dir.path() / "door";
  fs::create_directory(door);
  testing::writeBytes(door / "nox.dat", kEmptyPlayers);
  fs::permissions(dir.path(), fs::perms::all);
  // The build may sit where the other user cannot reach it (a clone in a
  // private temporary directory), so that user runs a copy from here.
  const fs::path program = dir.path() / "noxman";
  fs::copy_file(NOXMAN_BINARY, program);
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  const std::string command = "cd " + shellQuoted(door) + " && " + shellQuoted(program) +
                              " nosuch.cfg >../out.txt 2>../err.txt </dev/null";
  const int status =
      testing::runAs({4100, 4100, {}}, [&] { return WEXITSTATUS(std::system(command.c_str())); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(door), {}), 1) << "a file besides nox.dat";
  EXPECT_EQ(dir.read("out.txt"), kTrapTexts53);
  const std::string err = dir.read("err.txt");
  EXPECT_TRUE(err.starts_with("noxman: error 53 (file not found): open for reading \"" +
                              (door / "nosuch.cfg").string() + "\""))
      << err;
  EXPECT_NE(err.find("\nnoxman: error 70 (permission denied): "), std::string::npos) << err;
  EXPECT_NE(err.find("nox.Err"), std::string::npos) << err;
}

std::vector<std::string> logLines(const TempDir& dir) {
  std::vector<std::string> lines;
  std::istringstream in(dir.read("nox.log"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A caller on the pty sees the early failure with exactly CR LF line ends,
// however the BBS left the line (a cooked one would make them CR CR LF), and
// the line keeps those settings; the sysop finds the failure in the log.
TEST(ReportsEndToEnd, EarlyFailureReachesTheCallerOnThePty) {
  for (const testing::LineSetUp setUp :
       {testing::LineSetUp::raw, testing::LineSetUp::cooked, testing::LineSetUp::fresh}) {
    SCOPED_TRACE(static_cast<int>(setUp));
    TempDir dir;
    dir.write("nox.dat", kEmptyPlayers);
    PtyDoor door(dir.path(), {NOXMAN_BINARY, {"nosuch.cfg"}, {}, true, setUp});
    const std::optional<int> status = door.waitExit(kExitBoundMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(door.received(), kTrapTexts53);
    EXPECT_TRUE(testing::sameSettings(door.lineSettings(), door.settingsAtStart()));
    EXPECT_NE(door.errors().find("noxman: error 53"), std::string::npos) << door.errors();
    const std::vector<std::string> log = logLines(dir);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("failure: error 53 (file not found): open for reading \"" +
                          (dir.path() / "nosuch.cfg").string() + "\""),
              std::string::npos)
        << log[0];
    EXPECT_NE(log[1].find("visit end: reason 0 (failure), status 1"), std::string::npos);
  }
}

// A port text that names no port: the caller is sent nothing, as always, but
// the end of the line or SIGTERM ends the visit at once and it is saved.
// A port that reaches no line while the caller sits on the door's own line
// left that caller before a blank screen for three minutes, and the door
// ended with status 0. Now the visit ends by itself at once, and says why to
// the caller and to the sysop.
TEST(ReportsEndToEnd, APortThatReachesNoLineEndsTheVisitAtOnceAndSaysWhy) {
  struct Case {
    const char* what;
    const char* port;       // DOOR.SYS line 1
    const char* portFile;   // PORT3.TXT, or nullptr for none
    const char* portPlace;  // the file that named the port, in the door directory
    const char* portText;
  };
  const Case cases[] = {
      {"a port DOOR.SYS names that maps to none", "COM5:", nullptr, "DOOR.SYS", "COM5:"},
      {"a port file naming address 0", "COM3:", "0\r\n0\r\n", "PORT3.TXT", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testing::writeGapDoor(dir, "Joe Caller", 30, fs::path(NOX_SOURCE_DIR) / "data/nox.dat");
    std::string doorSys = dir.read("DOOR.SYS");
    doorSys.replace(0, 5, c.port);
    dir.write("DOOR.SYS", doorSys);
    if (c.portFile != nullptr) dir.write("PORT3.TXT", c.portFile);
    const std::string players = dir.read("nox.dat");
    PtyDoor door(dir.path(), {NOXMAN_BINARY, {"Nox.cfg"}, {}, true, testing::LineSetUp::cooked});
    const std::optional<int> status = door.waitExit(kExitBoundMs);
    ASSERT_TRUE(status.has_value()) << "still running with nobody reached";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
    EXPECT_EQ(door.received(),
              "Please notify SYSOP, Program failure in NOXMAN\r\nError  68\r\nThe door's port "
              "setting reaches no line, so it cannot play with you.\r\n");
    const std::string told = "error 68 (device unavailable): take the port from line 1 of \"" +
                             (dir.path() / c.portPlace).string() + "\": port \"" + c.portText +
                             "\" reaches no line, and a caller is on the standard line";
    EXPECT_NE(dir.read("nox.log").find("failure: " + told), std::string::npos)
        << dir.read("nox.log");
    EXPECT_NE(door.errors().find("noxman: " + told + "\n"), std::string::npos) << door.errors();
    EXPECT_NE(dir.read("nox.Err").find("NOXMAN ERROR 68 "), std::string::npos);
    EXPECT_EQ(dir.read("nox.dat"), players);
  }
}

// A visit that ended well leaves its two lines, naming the line it had.
TEST(ReportsEndToEnd, AVisitLogsThePseudoTerminalItRanOn) {
  TempDir dir;
  testing::writeGapDoor(dir, "Joe Caller", 30, fs::path(NOX_SOURCE_DIR) / "data/nox.dat");
  PtyDoor door(dir.path(), {NOXMAN_BINARY, {"Nox.cfg"}, {}, true, testing::LineSetUp::cooked});
  testing::waitUntilBlocked(door.pid());
  door.hangUp();
  ASSERT_TRUE(door.waitExit(kExitBoundMs).has_value());
  const std::vector<std::string> log = logLines(dir);
  ASSERT_EQ(log.size(), 2u) << dir.read("nox.log");
  EXPECT_NE(log[0].find("name \"Joe Caller\", 28 minutes, graphics \"COLOR\", node \"0\", remote, "
                        "port \"1\" "
                        "is port 1, line: pseudo-terminal\r"),
            std::string::npos)
      << log[0];
  EXPECT_EQ(dir.read("stderr.txt"), "");
}

}  // namespace
}  // namespace nox
