// What a run tells besides the game's screens: standard output before the
// caller is placed, nox.log, standard error, and which files it leaves.
#include "door/visit_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "door/run.h"
#include "tests/support/door_fixture.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::DoorFixture;
using testing::TempDir;
using testing::writeCaveDoor;
using Files = std::set<std::string>;

const std::string kNoxCfg =
    "THE CAVE\r\nSam\r\nSysop\r\nDOOR.SYS\r\ncolor.ans\r\nmono.asc\r\nNO\r\nN\r\nO\r\n";
const std::string kFailedEnd = "visit end: exit 0 (failure), 0 minutes played, score not saved";

// One run in a fresh door directory, with standard output and error caught.
struct LoggedRun : DoorFixture {
  TempDir dir;
  std::ostringstream out, err;

  LoggedRun() {
    door.shellOutput = &out;
    door.separateError = &err;
  }
  // nox.log's lines without the "03-15-1990 21:05:07 [pid] " each must begin with.
  std::vector<std::string> logLines() const {
    const std::string prefix = "03-15-1990 21:05:07 [" + std::to_string(::getpid()) + "] ";
    std::vector<std::string> lines;
    std::istringstream in(dir.read("nox.log"));
    for (std::string line; std::getline(in, line);) {
      EXPECT_TRUE(line.starts_with(prefix) && line.ends_with("\r")) << line;
      lines.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
    }
    return lines;
  }
  Files files() const {
    Files names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename());
    return names;
  }
  std::string here(const std::string& name) const { return (fs::current_path() / name).string(); }
};

const std::string kDrop20 = std::string(19, '\n');

// Failures before the door knows where the caller is: the person who started
// it reads the trap's texts on standard output, the log and standard error
// name the file and the reason, nox.Err keeps its one line.
TEST(VisitLogTest, EarlyFailuresShowOnStandardOutputAndAreLoggedWithTheirFile) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    int number;
    std::string reason;  // the end of the failure line; % stands for the door directory
  };
  const Case cases[] = {
      {"no configuration", {}, 53, "open for reading \"%/Nox.cfg\": No such file or directory"},
      {"short configuration",
       {{"Nox.cfg", "THE CAVE\r\nSam\r\n"}},
       62,
       "read 9 lines of \"%/Nox.cfg\": the file has 2 lines"},
      {"no drop file",
       {{"Nox.cfg", kNoxCfg}},
       53,
       "open for reading \"%/DOOR.SYS\": No such file or directory"},
      {"empty drop file",
       {{"Nox.cfg", kNoxCfg}, {"board.txt", "GAP\r\n"}, {"DOOR.SYS", ""}},
       62,
       "read line 10 of \"%/DOOR.SYS\": the file has 0 lines"},
      {"truncated drop file",
       {{"Nox.cfg", kNoxCfg}, {"board.txt", "GAP\r\n"}, {"DOOR.SYS", "COM1:\r\n\r\n"}},
       62,
       "read line 10 of \"%/DOOR.SYS\": the file has 2 lines"},
      {"short port file",
       {{"Nox.cfg", kNoxCfg},
        {"board.txt", "GAP\r\n"},
        {"DOOR.SYS", "COM3:" + kDrop20 + "JOHN\n"},
        {"PORT3.TXT", "4\r\n"}},
       62,
       "read 2 lines of \"%/PORT3.TXT\": the file has 1 lines"},
  };
  for (const Case& c : cases) {
    LoggedRun r;
    Files before{"nox.Err", "nox.log"};
    for (const auto& [name, bytes] : c.files) {
      r.dir.write(name, bytes);
      before.insert(name);
    }
    EXPECT_EQ(runDoor(r.door, "Nox.cfg"), statusFailure) << c.what;

    const std::string number = std::to_string(c.number);
    EXPECT_EQ(r.out.str(), std::string(c.number == 53 ? "File not found\r\n" : "") +
                               "Please notify SYSOP, Program failure in NOXMAN\r\nError  " +
                               number + "\r\n")
        << c.what;
    EXPECT_EQ(r.serial.sent, "") << c.what;
    EXPECT_EQ(r.dir.read("nox.Err"),
              "NOXMAN ERROR " + number + "             on 03-15-1990 at 21:05:07\r\n")
        << c.what;
    const std::vector<std::string> log = r.logLines();
    ASSERT_EQ(log.size(), 2u) << c.what;
    EXPECT_TRUE(log[0].starts_with("failure: error " + number + " (")) << log[0];
    std::string reason = c.reason;
    reason.replace(reason.find('%'), 1, r.dir.path().string());
    EXPECT_TRUE(log[0].ends_with(reason)) << log[0];
    EXPECT_EQ(log[1], kFailedEnd);
    EXPECT_EQ(r.err.str(), "noxman: " + log[0].substr(9) + "\n") << c.what;
    EXPECT_EQ(r.files(), before) << c.what;
  }
}

// A visit that ended well: its start with the drop file's facts, its end;
// nothing for the shell. What it adds to what it always wrote is nox.log and
// the directory of the visits running, empty once it has ended.
TEST(VisitLogTest, AGoodVisitLogsItsStartAndEnd) {
  LoggedRun r;
  writeCaveDoor(r.dir, "45");
  EXPECT_EQ(runDoor(r.door, "nox.cfg"), statusVisitEnded);
  EXPECT_EQ(r.door.session.exitReason, exitIdle);
  const std::vector<std::string> log = r.logLines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "visit start: config \"" + r.here("Nox.cfg") +
                        "\", BBS type \"GAP\" reads DOOR.SYS \"" + r.here("DOOR.SYS") +
                        "\": name \"JOHN SMITH\", 43 minutes, graphics \"COLOR\", remote, port "
                        "\"1\" is port 1, line: none");
  EXPECT_EQ(log[1], "visit end: exit 7 (idle), 3 minutes played, score saved");
  EXPECT_EQ(r.out.str() + r.err.str(), "");
  EXPECT_EQ(r.files(), (Files{"Nox.cfg", "board.txt", "DOOR.SYS", "nox.dat", "color.ans",
                              "mono.asc", "nox.log", "nox.who"}));
  EXPECT_TRUE(fs::is_empty(r.dir.path() / "nox.who"));
}

TEST(VisitLogTest, LocalVisitAndFastExitAreLogged) {
  {
    LoggedRun r;
    r.dir.write("nox.dat", "\"\",\"\",\"\"\r\n");
    EXPECT_EQ(runDoor(r.door, "LOCAL"), statusVisitEnded);
    EXPECT_EQ(r.logLines(), (std::vector<std::string>{
                                "visit start: LOCAL, no configuration or drop file, line: none",
                                "visit end: exit 7 (idle), 3 minutes played, score saved"}));
  }
  {
    LoggedRun r;
    writeCaveDoor(r.dir, "45");
    r.serial.dropCarrier();
    EXPECT_EQ(runDoor(r.door, "nox.cfg"), statusVisitEnded);
    const std::vector<std::string> log = r.logLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].starts_with("visit start: "));
    EXPECT_EQ(log[1], "visit end: carrier gone at the start, fast exit, nothing saved");
    EXPECT_FALSE(r.dir.exists("nox.Err"));
  }
}

TEST(VisitLogTest, APortTextThatMapsToNoPortIsNamed) {
  for (const char* port : {"COM5", "COM0", "/dev/ttyS0"}) {
    LoggedRun r;
    writeCaveDoor(r.dir, "45", port);
    runDoor(r.door, "nox.cfg");
    const std::vector<std::string> log = r.logLines();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log[0].ends_with(std::string("remote, port \"") + port +
                                 "\" reaches no port: the caller gets nothing, line: none"))
        << log[0];
  }
}

// Once the caller's line is open the trap's texts go there, as always, and
// standard output gets nothing; the log has the whole story.
TEST(VisitLogTest, AFailureAfterTheLineOpenedGoesToTheCallerAndTheLog) {
  LoggedRun r;
  writeCaveDoor(r.dir, "45");
  fs::remove("nox.dat");
  EXPECT_EQ(runDoor(r.door, "nox.cfg"), statusFailure);
  EXPECT_NE(r.serial.sent.find("File not found\r\n"), std::string::npos);
  EXPECT_EQ(r.out.str(), "");
  const std::vector<std::string> log = r.logLines();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(log[0].starts_with("visit start: "));
  EXPECT_TRUE(log[1].starts_with("failure: error 53 (file not found)")) << log[1];
  EXPECT_EQ(log[2], kFailedEnd);
  EXPECT_EQ(r.err.str(), "noxman: " + log[1].substr(9) + "\n");
  EXPECT_EQ(r.dir.read("nox.Err"), "NOXMAN ERROR 53             on 03-15-1990 at 21:05:07\r\n");
}

// nox.Err itself cannot be written: the run ends at once, and the log and
// standard error still tell both failures.
TEST(VisitLogTest, AnUnwritableErrorLogIsStillReported) {
  LoggedRun r;
  fs::create_directory("nox.Err");
  EXPECT_EQ(runDoor(r.door, "missing.cfg"), statusFailure);
  const std::vector<std::string> log = r.logLines();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(log[0].starts_with("failure: error 53 ")) << log[0];
  EXPECT_TRUE(log[1].starts_with("failure: error 75 ")) << log[1];
  EXPECT_EQ(log[2], kFailedEnd);
  EXPECT_EQ(r.err.str(), "noxman: " + log[0].substr(9) + "\nnoxman: " + log[1].substr(9) + "\n");
}

// Links planted at nox.log and nox.Err (the door may run as root): neither
// file they point at changes. The log's lines are lost, nox.Err's failure
// ends the run at once, and standard error names both failures.
TEST(VisitLogTest, LinksAtTheDoorsOwnLogsAreNeverWrittenThrough) {
  LoggedRun r;
  r.dir.write("victim", "precious\r\n");
  fs::create_symlink("victim", "nox.log");
  fs::create_symlink("victim", "nox.Err");
  EXPECT_EQ(runDoor(r.door, "missing.cfg"), statusFailure);
  EXPECT_EQ(r.dir.read("victim"), "precious\r\n");
  EXPECT_TRUE(fs::is_symlink("nox.log") && fs::is_symlink("nox.Err"));
  const std::string here = r.dir.path().string();
  EXPECT_EQ(r.err.str(), "noxman: error 53 (file not found): open for reading \"" + here +
                             "/missing.cfg\": No such file or directory\nnoxman: error 75 "
                             "(path/file access error): open for appending \"" +
                             here + "/nox.Err\": a symbolic link; the door appends through none\n");
  EXPECT_EQ(r.files(), (Files{"victim", "nox.log", "nox.Err"}));
}

TEST(VisitLogTest, FailureTextNamesNumberOperationPathAndReason) {
  EXPECT_EQ(failureText(DoorFailure(kFileNotFound, "/bbs/NOX.CFG", "open for reading",
                                    "No such file or directory")),
            "error 53 (file not found): open for reading \"/bbs/NOX.CFG\": No such file or "
            "directory");
  EXPECT_EQ(failureText(DoorFailure(kDiskFull)), "error 61 (disk full)");
  EXPECT_EQ(failureText(DoorFailure(99, "a\r\nforged line", "read", "bad\nnews")),
            "error 99 (failure): read \"a??forged line\": bad?news");
}

}  // namespace
}  // namespace nox
