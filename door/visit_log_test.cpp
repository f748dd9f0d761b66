// What a run tells besides the game's screens: standard output before the
// caller is placed, nox.log, standard error, and which files it leaves.
#include "door/visit_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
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
const std::string kFailedEnd =
    "visit end: reason 0 (failure), status 1, 0 minutes played, score not saved";

const std::string kEmptyPlayers = "\"\",\"\",\"\"\r\n";

// One run in a fresh directory, with standard output and error caught; a
// door directory holds nox.dat.
struct LoggedRun : DoorFixture {
  TempDir dir;
  std::ostringstream out, err;

  explicit LoggedRun(bool doorDirectory = true) {
    door.shellOutput = [this]() -> std::ostream& { return out; };
    door.separateError = [this]() -> std::ostream& { return err; };
    if (doorDirectory) dir.write("nox.dat", kEmptyPlayers);
  }
  // nox.log's lines without the "03-15-1990 21:05:07 node N [pid] " each
  // must begin with, N the node given.
  std::vector<std::string> logLines(const std::string& node = "?") const {
    const std::string prefix =
        "03-15-1990 21:05:07 node " + node + " [" + std::to_string(::getpid()) + "] ";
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
    Files before{"nox.Err", "nox.log", "nox.dat"};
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

// Set-up mistakes that end a visit before its title: the one who started
// it reads the trap's texts and a line on why, the log and standard error
// the file, the place and what was expected; nox.Err its line; nox.dat is
// untouched.
TEST(VisitLogTest, SetUpMistakesEndTheVisitBeforeTheTitleAndSayWhy) {
  struct Case {
    const char* what;
    std::function<void(LoggedRun&)> arrange;
    int number;
    std::string callerLine;
    std::string logged;  // how the failure's words after "error N (...): " begin; % is the dir
  };
  const Case cases[] = {
      {"a port that reaches no line, a caller on the line",
       [](LoggedRun& r) {
         writeCaveDoor(r.dir, "45", "COM5:");
         r.serial.liveStandardLine = true;
       },
       68, "The door's port setting reaches no line, so it cannot play with you.",
       "take the port from line 1 of \"%/DOOR.SYS\": port \"COM5:\" reaches no line, and a "
       "caller is on the standard line"},
      {"a port file turning the port off, a caller on the line",
       [](LoggedRun& r) {
         writeCaveDoor(r.dir, "45", "COM3:");
         r.dir.write("PORT3.TXT", "0\r\n0\r\n");
         r.serial.liveStandardLine = true;
       },
       68, "The door's port setting reaches no line, so it cannot play with you.",
       "take the port from line 1 of \"%/PORT3.TXT\": port \"0\" reaches no line"},
      {"a local logon on a terminal that cannot show the screen",
       [](LoggedRun& r) {
         writeCaveDoor(r.dir, "45", "COM0:");
         r.console.attachProblem = "TERM=dumb cannot move the cursor";
       },
       68, "A local logon needs a terminal that can show the door's 80x25 screen.",
       "show the local screen of a local logon: TERM=dumb cannot move the cursor"},
      {"a bulletin over the player file",
       [](LoggedRun& r) {
         writeCaveDoor(r.dir, "45");
         r.dir.write("Nox.cfg", "THE CAVE\r\nSam\r\nSysop\r\nDOOR.SYS\r\ncolor.ans\r\n" +
                                    r.dir.path().string() + "/./NOX.DAT\r\nNO\r\nN\r\nO\r\n");
       },
       64, "A bulletin path of the door's set-up names one of the door's own files.",
       "take the bulletin paths from \"%/Nox.cfg\": line 6, mono bulletin \"%/nox.dat\", is the "
       "player file"},
      {"a bulletin over the drop file",
       [](LoggedRun& r) {
         writeCaveDoor(r.dir, "45");
         r.dir.write(
             "Nox.cfg",
             "THE CAVE\r\nSam\r\nSysop\r\nDOOR.SYS\r\ndoor.sys\r\nmono.asc\r\nNO\r\nN\r\nO\r\n");
       },
       64, "A bulletin path of the door's set-up names one of the door's own files.",
       "take the bulletin paths from \"%/Nox.cfg\": line 5, colour bulletin \"%/DOOR.SYS\", is the "
       "drop file"},
      {"a drop file of another layout",
       [](LoggedRun& r) {
         writeCaveDoor(r.dir, "45");
         r.dir.write("board.txt", "DOOR32\r\n");
       },
       54, "The BBS's caller file is not of the kind the door is set up for.",
       "read line 1 of \"%/DOOR.SYS\": the comm type \"COM1:\" is not 0, 1 or 2, so this is no "
       "DOOR32.SYS"},
      {"a drop file of another node",
       [](LoggedRun& r) {
         writeCaveDoor(r.dir, "45");
         r.dir.write("DOOR.SYS",
                     "COM1:\n\n\n1\n\n\n\n\n\nJOHN SMITH\n" + std::string(9, '\n') + "45\nGR\n");
         r.door.state.nodeOption = "2";
       },
       54, "The BBS handed this node the caller file of another node.",
       "read the node from line 4 of \"%/DOOR.SYS\": the file is node 1's, and this door runs as "
       "node 2 (--node)"},
  };
  for (const Case& c : cases) {
    LoggedRun r;
    c.arrange(r);
    const std::string players = r.dir.read("nox.dat");
    EXPECT_EQ(runDoor(r.door, "Nox.cfg"), statusFailure) << c.what;
    const std::string number = std::to_string(c.number);
    EXPECT_EQ(r.out.str(), std::string(c.number == 64 ? "Bad file name specified\r\n" : "") +
                               "Please notify SYSOP, Program failure in NOXMAN\r\nError  " +
                               number + "\r\n" + c.callerLine + "\r\n")
        << c.what;
    EXPECT_EQ(r.serial.sent, "") << c.what;
    EXPECT_LE(r.serial.openPort, 0) << c.what << ": the line was opened";
    std::string logged = c.logged;
    for (std::size_t at; (at = logged.find('%')) != std::string::npos;) {
      logged.replace(at, 1, r.dir.path().string());
    }
    const std::vector<std::string> log =
        r.logLines(r.door.state.nodeOption.empty() ? "?" : r.door.state.nodeOption);
    ASSERT_FALSE(log.empty()) << c.what;
    EXPECT_NE(log.front().find("failure: error " + number + " ("), std::string::npos)
        << log.front();
    EXPECT_NE(log.front().find("): " + logged), std::string::npos) << log.front();
    EXPECT_EQ(log.back(), kFailedEnd) << c.what;
    EXPECT_EQ(r.err.str(), "noxman: " + log.front().substr(9) + "\n") << c.what;
    EXPECT_EQ(r.dir.read("nox.Err"),
              "NOXMAN ERROR " + number + "             on 03-15-1990 at 21:05:07\r\n")
        << c.what;
    EXPECT_EQ(r.dir.read("nox.dat"), players) << c.what;
  }
}

// Started where there is neither board.txt nor nox.dat (the BBS's own
// directory), the door writes nothing there, not even its logs, and says so.
TEST(VisitLogTest, OutsideADoorDirectoryTheDoorWritesNothingAndSaysSo) {
  LoggedRun r(false);
  r.dir.write("Nox.cfg", kNoxCfg);
  EXPECT_EQ(runDoor(r.door, "Nox.cfg"), statusFailure);
  EXPECT_EQ(r.out.str(),
            "File not found\r\nPlease notify SYSOP, Program failure in NOXMAN\r\nError  53\r\nThe "
            "door was started outside its own directory.\r\n");
  EXPECT_EQ(r.err.str(), "noxman: error 53 (file not found): start the door in \"" +
                             r.dir.path().string() +
                             "\": not a door directory (no board.txt, no nox.dat there); nothing "
                             "was written - start the door in its own directory, as noxman-node "
                             "does\n");
  EXPECT_EQ(r.files(), Files{"Nox.cfg"});
}

// A drop file the BBS left days ago is still read, but the log says so.
TEST(VisitLogTest, ADropFileOlderThanADayIsAWarningInTheLog) {
  for (const int hoursOld : {23, 25}) {
    LoggedRun r;
    writeCaveDoor(r.dir, "45");
    const std::int64_t written = r.clock.epochSeconds() - hoursOld * 3600;
    const timespec times[2] = {{written, 0}, {written, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "DOOR.SYS", times, 0), 0);
    EXPECT_EQ(runDoor(r.door, "nox.cfg"), statusVisitEnded);
    const std::string log = r.dir.read("nox.log");
    const bool warned = log.find("] warning: drop file \"" + r.here("DOOR.SYS") +
                                 "\" was written ") != std::string::npos;
    EXPECT_EQ(warned, hoursOld > 24) << log;
    EXPECT_EQ(log.find("more than a day before this visit") != std::string::npos, hoursOld > 24);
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
  // Idle at the first title, before the caller was admitted: no row of theirs.
  EXPECT_EQ(log[1], "visit end: reason 7 (idle), status 0, 3 minutes played, score not saved");
  EXPECT_EQ(r.out.str() + r.err.str(), "");
  EXPECT_EQ(r.files(), (Files{"Nox.cfg", "board.txt", "DOOR.SYS", "nox.dat", "color.ans",
                              "mono.asc", "nox.log", "nox.who"}));
  EXPECT_TRUE(fs::is_empty(r.dir.path() / "nox.who"));
}

// The first line waits until the caller has the first screen: the log is
// not touched before it goes out. A visit that ends sooner still logs its
// start first (the fast exit and the failures here).
TEST(VisitLogTest, TheFirstLineIsWrittenOnceTheFirstScreenIsOut) {
  LoggedRun r;
  writeCaveDoor(r.dir, "45");
  std::optional<bool> loggedBeforeTheScreen;
  r.serial.onFlush = [&] {
    if (!loggedBeforeTheScreen && r.serial.flushedUpTo > 0) {
      loggedBeforeTheScreen = r.dir.exists("nox.log");
    }
  };
  std::optional<std::vector<std::string>> atTheFirstWait;
  r.clock.onWait = [&](const WaitFor&, std::int64_t) {
    if (!atTheFirstWait) atTheFirstWait = r.logLines();
  };
  runDoor(r.door, "nox.cfg");
  EXPECT_EQ(loggedBeforeTheScreen, false);
  ASSERT_TRUE(atTheFirstWait.has_value());
  ASSERT_EQ(atTheFirstWait->size(), 1u);
  EXPECT_TRUE(atTheFirstWait->front().starts_with("visit start: config "));
}

// A sysop greps nox.log for one node: every line of a visit carries it,
// from the node --node gives, else from the drop file.
TEST(VisitLogTest, EveryLineCarriesTheVisitsNode) {
  struct Case {
    const char* nodeOption;
    const char* dropFileNode;  // DOOR.SYS line 4
    const char* logged;
  };
  for (const Case& c : {Case{"3", "", "3"}, Case{"", "2", "2"}, Case{"", "", "?"}}) {
    LoggedRun r;
    writeCaveDoor(r.dir, "45");
    r.dir.write("DOOR.SYS", "COM1:\n\n\n" + std::string(c.dropFileNode) +
                                "\n\n\n\n\n\nJOHN SMITH\n" + std::string(9, '\n') + "45\nGR\n");
    fs::remove("nox.dat");  // a failure's line too
    r.door.state.nodeOption = c.nodeOption;
    EXPECT_EQ(runDoor(r.door, "nox.cfg"), statusFailure);
    const std::vector<std::string> log = r.logLines(c.logged);
    ASSERT_EQ(log.size(), 3u) << c.logged;
    EXPECT_TRUE(log[0].starts_with("visit start: ")) << log[0];
    EXPECT_TRUE(log[1].starts_with("failure: error 53 ")) << log[1];
    EXPECT_EQ(log[2], kFailedEnd);
  }
}

TEST(VisitLogTest, LocalVisitAndFastExitAreLogged) {
  {
    LoggedRun r;
    r.dir.write("nox.dat", "\"\",\"\",\"\"\r\n");
    EXPECT_EQ(runDoor(r.door, "LOCAL"), statusVisitEnded);
    // Idle at the first title: SYSOP was never admitted, so no row was written.
    EXPECT_EQ(r.logLines("LOCAL"),
              (std::vector<std::string>{
                  "visit start: LOCAL, no configuration or drop file, line: none",
                  "visit end: reason 7 (idle), status 0, 3 minutes played, score not saved"}));
  }
  {
    LoggedRun r;
    writeCaveDoor(r.dir, "45");
    r.serial.dropCarrier();
    EXPECT_EQ(runDoor(r.door, "nox.cfg"), statusVisitEnded);
    const std::vector<std::string> log = r.logLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].starts_with("visit start: "));
    EXPECT_EQ(log[1], "visit end: carrier gone at the start, fast exit, nothing saved, status 0");
    EXPECT_FALSE(r.dir.exists("nox.Err"));
  }
}

TEST(VisitLogTest, APortTextThatMapsToNoPortIsNamed) {
  for (const char* port : {"COM5", "COM0", "COM12:"}) {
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
  EXPECT_EQ(r.files(), (Files{"victim", "nox.log", "nox.Err", "nox.dat"}));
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
