#include "door/check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fakes.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string doorSys(const std::string& port, const std::string& name, const std::string& minutes) {
  std::string text;
  for (int line = 1; line <= 20; ++line) {
    if (line == 1) text += port;
    if (line == 4) text += "2";
    if (line == 10) text += name;
    if (line == 19) text += minutes;
    if (line == 20) text += "GR";
    text += "\r\n";
  }
  return text;
}

std::string config(const std::string& dropFile, const std::string& bulletinDir = ".") {
  return "THE CAVE\r\nSam\r\nSysop\r\n" + dropFile + "\r\n" + bulletinDir + "/color.ans\r\n" +
         bulletinDir + "/mono.asc\r\nNO\r\nN\r\nO\r\n";
}

// A GAP board's door directory on node 2 that checks clean.
const std::map<std::string, std::string> kGoodDoor = {
    {"Nox.cfg", config("DOOR.SYS")},
    {"board.txt", "GAP\r\n"},
    {"DOOR.SYS", doorSys("COM1:", "JOHN SMITH", "45")},
    {"nox.dat",
     "\"ANN\",\"03-01-1990\",\" 9000\"\r\n\"BOB\",\"03-02-1990\",\" 1200\"\r\n"
     "\"JOHN SMITH\",\"03-14-1990\",\" 800\"\r\n"},
    {"nox.txt", "\"How to play\",15\r\n\"@\",0\r\n"},
};

// Names, sizes and modification times: a check may change none of them.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    files[e.path().string()] = std::to_string(st.st_size) + "@" +
                               std::to_string(st.st_mtim.tv_sec) + "." +
                               std::to_string(st.st_mtim.tv_nsec);
  }
  return files;
}

RunSettings withNode(const std::string& node) {
  RunSettings settings;
  settings.node = node;
  return settings;
}
RunSettings withDropFile(const std::string& path) {
  RunSettings settings;
  settings.dropFile = path;
  return settings;
}
RunSettings asUser(const std::string& name) {
  RunSettings settings;
  settings.checkUser = name;
  return settings;
}

struct Case {
  const char* what;
  std::map<std::string, std::string> changes;  // an empty text removes the file
  std::string argument;
  int status;
  std::vector<std::string> lines;  // each must be a line of the output
  RunSettings settings{};          // the options the BBS starts the door with
};

const std::string kDropFacts =
    "drop file \"%/DOOR.SYS\" as DOOR.SYS: name \"JOHN SMITH\", 43 minutes, graphics \"COLOR\", "
    "node \"2\", port \"1\"";

TEST(CheckTest, EachSetUpGivesItsFindingsAndWritesNothing) {
  const Case cases[] = {
      {"good",
       {},
       "Nox.cfg",
       0,
       {"ok    configuration \"%/Nox.cfg\"",
        "ok    line 1, BBS name: \"THE CAVE\" - the closing text returns the caller to it",
        "ok    line 9, plays: \"O\" - one visit a day",
        "ok    BOARD.TXT: \"GAP\" - the drop file is read as DOOR.SYS",
        "ok    PORT3.TXT: none - port 3 is the standard line", "ok    " + kDropFacts,
        "ok    port 1: the line the BBS starts the door on",
        "ok    nox.dat: loads, 2 players, champion \"ANN\" with 9000, this month began 03-01-1990",
        "ok    nox.txt: 2 lines for the instructions screen",
        "ok    door directory \"%\": can be written",
        "ok    visits directory \"%/nox.who\": not there yet - the first visit makes it",
        "ok    colour bulletin \"%/color.ans\": can be written", "0 failures, 0 warnings"}},
      {"configuration named in other letters, as the BBS hands it in capitals",
       {},
       "nox.CFG",
       0,
       {"ok    configuration \"%/Nox.cfg\""}},
      {"no configuration",
       {{"Nox.cfg", ""}},
       "Nox.cfg",
       1,
       {"FAIL  configuration: error 53 (file not found): open for reading \"%/Nox.cfg\": No such "
        "file or directory",
        "1 failure, 0 warnings"}},
      {"eight configuration lines",
       {{"Nox.cfg", "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\n"}},
       "Nox.cfg",
       1,
       {"FAIL  configuration: error 62 (input past end of file): read 9 lines of \"%/Nox.cfg\": "
        "the "
        "file has 8 lines"}},
      {"drop file not written yet",
       {{"DOOR.SYS", ""}},
       "Nox.cfg",
       0,
       {"warn  drop file \"%/DOOR.SYS\": not there now - the BBS writes it when a caller enters",
        "0 failures, 1 warning"}},
      {"port without a number",
       {{"DOOR.SYS", doorSys("COM5", "JOHN SMITH", "45")}},
       "Nox.cfg",
       1,
       {"FAIL  drop file: port \"COM5\" reaches no port - the caller would get nothing"}},
      {"port without the colon plays",
       {{"DOOR.SYS", doorSys("COM1", "JOHN SMITH", "45")}},
       "Nox.cfg",
       0,
       {"ok    " + kDropFacts}},
      {"empty name",
       {{"DOOR.SYS", doorSys("COM1:", "  ", "45")}},
       "Nox.cfg",
       1,
       {"FAIL  drop file: the name is empty - the caller would play as nobody"}},
      {"no time left",
       {{"DOOR.SYS", doorSys("COM1:", "JOHN SMITH", "2")}},
       "Nox.cfg",
       1,
       {"FAIL  drop file: 0 minutes - the visit would end at its first minute"}},
      {"local logon",
       {{"DOOR.SYS", doorSys("COM0:", "JOHN SMITH", "45")}},
       "Nox.cfg",
       0,
       {"warn  drop file: a local logon - the game plays on this console, no line is used"}},
      {"truncated drop file",
       {{"DOOR.SYS", "COM1:\r\n\r\n"}},
       "Nox.cfg",
       1,
       {"FAIL  drop file as DOOR.SYS: error 62 (input past end of file): read line 10 of "
        "\"%/DOOR.SYS\": the file has 2 lines"}},
      {"unknown BBS type",
       {{"board.txt", "PCBOARD\r\n"}},
       "Nox.cfg",
       1,  // DOOR.SYS read as CALLINFO.BBS: the caller would be "COM1:"
       {"warn  BOARD.TXT: \"PCBOARD\" names no BBS type the door knows - the drop file is read as "
        "CALLINFO.BBS",
        "FAIL  drop file as CALLINFO.BBS: error 54 (bad file mode): read the caller's name from "
        "line 1 of \"%/DOOR.SYS\": \"COM1:\" is a port, not a name, so this is no CALLINFO.BBS - "
        "does BOARD.TXT (\"PCBOARD\") name this file's BBS type?"}},
      {"short port file",
       {{"PORT3.TXT", "4\r\n"}},
       "Nox.cfg",
       1,
       {"FAIL  PORT3.TXT: 1 lines, two are needed - a caller on port 3 ends with error 62"}},
      {"port file moves the port",
       {{"DOOR.SYS", doorSys("COM3:", "JOHN SMITH", "45")}, {"PORT3.TXT", "1016\r\n4\r\n"}},
       "Nox.cfg",
       0,
       {"ok    PORT3.TXT: port \"1016\", interrupt line \"4\" - used when the port is 3",
        "ok    port 1016: the UART device at that I/O address"}},
      {"no player file",
       {{"nox.dat", ""}},
       "Nox.cfg",
       1,
       {"FAIL  nox.dat: error 53 (file not found): open for reading \"%/nox.dat\": No such file or "
        "directory"}},
      {"no instructions",
       {{"nox.txt", ""}},
       "Nox.cfg",
       1,
       {"FAIL  nox.txt: error 53 (file not found): open for reading \"%/nox.txt\": No such file or "
        "directory - choosing the instructions would end the visit"}},
      {"bulletins in a missing directory",
       {{"Nox.cfg", config("DOOR.SYS", "bull")}},
       "Nox.cfg",
       1,
       {"FAIL  colour bulletin \"%/bull/color.ans\": cannot be written - error 76 (path not "
        "found): "
        "create a temporary file beside \"%/bull/color.ans\": No such file or directory"}},
      {"another BBS type's door directory",
       {{"board.txt", "QBBS\r\n"},
        {"Nox.cfg", config("DORINFO2.DEF")},
        {"DORINFO2.DEF", "\r\n\r\n\r\nCOM2\r\n\r\n\r\nAnn\r\nLee\r\n\r\n1\r\n\r\n30\r\n"}},
       "Nox.cfg",
       0,
       {"ok    BOARD.TXT: \"QBBS\" - the drop file is read as DORINFOx.DEF",
        "ok    drop file \"%/DORINFO2.DEF\" as DORINFOx.DEF: name \"Ann Lee\", 28 minutes, "
        "graphics \"COLOR\", node \"2\", port \"2\""}},
      {"a socket door's directory",
       {{"board.txt", "DOOR32\r\n"},
        {"Nox.cfg", config("door32.sys")},
        {"door32.sys",
         "2\r\n5\r\n38400\r\nTHE CAVE\r\n7\r\nAnn Lee\r\nAnnie\r\n10\r\n30\r\n1\r\n3\r\n"}},
       "Nox.cfg",
       0,
       {"ok    drop file \"%/door32.sys\" as DOOR32.SYS: name \"Annie\", 28 minutes, graphics "
        "\"COLOR\", node \"3\", comm type 2, descriptor 5, port \"1\""}},
      {"drop file of another BBS type",
       {{"Nox.cfg", config("DORINFO2.DEF")},
        {"DORINFO2.DEF", "\r\n\r\n\r\nCOM2\r\n\r\n\r\nAnn\r\nLee\r\n\r\n1\r\n\r\n30\r\n"}},
       "Nox.cfg",
       1,
       {"FAIL  drop file as DOOR.SYS: error 54 (bad file mode): read line 1 of "
        "\"%/DORINFO2.DEF\": \"\" is no port (COM0: to COMn:), so this is no DOOR.SYS - does "
        "BOARD.TXT (\"GAP\") name this file's BBS type?"}},
      {"a file where the visits' directory goes",
       {{"nox.who", "planted\r\n"}},
       "Nox.cfg",
       0,
       {"warn  visits directory \"%/nox.who\": not a directory - visits are not recorded, so "
        "--who sees none and a caller may play on two nodes at once",
        "0 failures, 1 warning"}},
      {"local game",
       {{"Nox.cfg", ""}, {"DOOR.SYS", ""}},
       "local",
       0,
       {"ok    LOCAL: no configuration, BOARD.TXT, port or drop file is read",
        "0 failures, 0 warnings"}},
      {"a score that is no number",
       {{"nox.dat", "\"ANN\",\"03-01-1990\",\" 9000\"\r\n\"BOB\",\"03-02-1990\",\"lots\"\r\n"}},
       "Nox.cfg",
       0,
       {"warn  nox.dat: row 2 (BOB): the score \"lots\" is no number - it counts as 0"}},
      {"a drop file in a directory that is not there",
       {{"Nox.cfg", config("/nowhere/node1/DOOR.SYS")}},
       "Nox.cfg",
       1,
       {"FAIL  drop file \"/nowhere/node1/DOOR.SYS\": its directory \"/nowhere/node1\" is not "
        "there - no BBS writes the file there; is the path right?"}},
      {"a node directory's own board.txt",
       {{"node2/board.txt", "DOOR32\r\n"}, {"node2/Nox.cfg", config("DOOR.SYS")}},
       "Nox.cfg",
       0,
       {"warn  \"%/node2/board.txt\": never read - every node reads the BBS type from "
        "\"%/board.txt\""}},
      {"a bulletin over the player file",
       {{"Nox.cfg",
         "THE CAVE\r\nSam\r\nSysop\r\nDOOR.SYS\r\nNOX.DAT\r\nmono.asc\r\nNO\r\nN\r\nO\r\n"}},
       "Nox.cfg",
       1,
       {"FAIL  colour bulletin \"%/nox.dat\": it is the player file - a visit refuses to write a "
        "bulletin over it"}},
      {"a bulletin over a port file that is there in another letter case",
       {{"Nox.cfg",
         "THE CAVE\r\nSam\r\nSysop\r\nDOOR.SYS\r\nport3.txt\r\nmono.asc\r\nNO\r\nN\r\nO\r\n"},
        {"Port3.txt", "3\r\n5\r\n"}},
       "Nox.cfg",
       1,
       {"FAIL  colour bulletin \"%/Port3.txt\": it is a port file - a visit refuses to write a "
        "bulletin over it"}},
      {"one configuration for every node, checked without a node",
       {{"Nox.cfg", config("node{node}.sys")}},
       "Nox.cfg",
       1,
       {"FAIL  drop file: error 64 (bad file name): take the drop file's path from line 4 of "
        "\"%/Nox.cfg\": it holds {node}, and no --node says which node this is - check as the BBS "
        "starts a node: --node=N"}},
      {"one configuration for every node, checked as node 2",
       {{"Nox.cfg", config("node{node}.sys")}, {"node2.sys", doorSys("COM1:", "JOHN SMITH", "45")}},
       "Nox.cfg",
       0,
       {"ok    drop file \"%/node2.sys\" as DOOR.SYS: name \"JOHN SMITH\", 43 minutes, graphics "
        "\"COLOR\", node \"2\", port \"1\""},
       withNode("2")},
      {"the drop file from the command line",
       {{"other.sys", doorSys("COM1:", "ANN", "45")}},
       "Nox.cfg",
       0,
       {"ok    drop file from --dropfile: \"%/other.sys\" - line 4 is not used",
        "ok    drop file \"%/other.sys\" as DOOR.SYS: name \"ANN\", 43 minutes, graphics "
        "\"COLOR\", node \"2\", port \"1\""},
       withDropFile("other.sys")},
      {"another node's drop file",
       {},
       "Nox.cfg",
       1,
       {"FAIL  drop file as DOOR.SYS: error 54 (bad file mode): read the node from line 4 of "
        "\"%/DOOR.SYS\": the file is node 2's, and this door runs as node 3 (--node)"},
       withNode("3")},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::map<std::string, std::string> files = kGoodDoor;
    for (const auto& [name, bytes] : c.changes) files[name] = bytes;
    for (const auto& [name, bytes] : files) {
      if (bytes.empty()) continue;
      if (const fs::path parent = fs::path(name).parent_path(); !parent.empty()) {
        fs::create_directories(parent);
      }
      dir.write(name, bytes);
    }
    const auto before = snapshot(dir.path());
    std::ostringstream out;
    testing::FakeClock clock;  // 03-15-1990
    EXPECT_EQ(checkSetUp(c.argument, c.settings, clock, out, out), c.status) << c.what << "\n"
                                                                             << out.str();
    EXPECT_EQ(snapshot(dir.path()), before) << c.what;

    const std::string here = fs::current_path().string();
    std::string text = "\n" + out.str();
    // The command as the BBS gives it, options and all.
    std::string command = "noxman";
    if (!c.settings.node.empty()) command += " --node=" + c.settings.node;
    if (!c.settings.dropFile.empty()) command += " --dropfile=" + c.settings.dropFile;
    EXPECT_TRUE(text.starts_with("\nWhat \"" + command + " " + c.argument + "\" would meet in " +
                                 here + " on 03-15-1990,\nas user \""))
        << text;
    for (std::string line : c.lines) {
      for (std::size_t at; (at = line.find('%')) != std::string::npos;) line.replace(at, 1, here);
      EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << c.what << ": no line\n"
                                                                  << line << "\nin" << text;
    }
  }
}

TEST(CheckTest, LinksAtTheDoorsOwnLogsAreWarnings) {
  TempDir dir;
  for (const auto& [name, bytes] : kGoodDoor) dir.write(name, bytes);
  fs::create_symlink("/var/log/noxman.log", "nox.log");
  fs::create_symlink("elsewhere", "nox.Err");
  std::ostringstream out;
  testing::FakeClock clock;  // 03-15-1990
  EXPECT_EQ(checkSetUp("Nox.cfg", {}, clock, out, out), 0);
  for (const char* line :
       {"\nwarn  nox.log: a symbolic link - the door never writes through one, so its lines are "
        "lost\n",
        "\nwarn  nox.Err: a symbolic link - the door never writes through one, so a failure then "
        "ends the visit before the closing text, its line lost\n",
        "\n0 failures, 2 warnings\n"}) {
    EXPECT_NE(out.str().find(line), std::string::npos) << line << out.str();
  }
}

// Read-only by its mode is read-only for root too, as the save sees it.
TEST(CheckTest, AReadOnlyPlayerFileFailsWhoeverRunsTheCheck) {
  TempDir dir;
  for (const auto& [name, bytes] : kGoodDoor) dir.write(name, bytes);
  ASSERT_EQ(::chmod("nox.dat", 0444), 0);
  std::ostringstream out;
  testing::FakeClock clock;  // 03-15-1990
  EXPECT_EQ(checkSetUp("Nox.cfg", {}, clock, out, out), 1);
  const std::string line = "FAIL  player file \"" + fs::current_path().string() +
                           "/nox.dat\": cannot be written - error 70 (permission denied): "
                           "replace \"" +
                           fs::current_path().string() + "/nox.dat\": the file is read-only\n";
  EXPECT_NE(out.str().find(line), std::string::npos) << out.str();
}

// The BBS owns the door directory, the door's user owns the files in it:
// visits save, so the directory is a warning, not a failure.
TEST(CheckTest, ADirectoryTheDoorMayNotWriteIsAWarning) {
  const std::string why = testing::whyNoOtherUsers();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  std::map<std::string, std::string> files = kGoodDoor;
  files["color.ans"] = files["mono.asc"] = "the last visit's\r\n";
  for (const auto& [name, bytes] : files) {
    dir.write(name, bytes);
    ASSERT_EQ(::chown(name.c_str(), 4200, 4200), 0);
  }
  ASSERT_EQ(::chown(".", 4100, 4100), 0);
  ASSERT_EQ(::chmod(".", 0755), 0);
  const std::string here = fs::current_path().string();
  const std::string warnings[] = {
      "warn  door directory \"" + here + "\": cannot be written - nox.dat is rewritten in place",
      "warn  visits directory \"" + here +
          "/nox.who\": not there, and the door directory cannot be written - make it, writable "
          "for the door's user",
  };
  const int verdict = testing::runAs({4200, 4200, {}}, [&] {
    std::ostringstream out;
    testing::FakeClock clock;  // 03-15-1990
    const int status = checkSetUp("Nox.cfg", {}, clock, out, out);
    for (const std::string& warning : warnings) {
      if (out.str().find("\n" + warning) == std::string::npos) return 2;
    }
    return status;
  });
  EXPECT_EQ(verdict, 0) << "0: no failure and both warnings; 2: a warning missing";
}

// Run as root, the check meets the files as the BBS's user will: the owner
// of the door directory, or the user --user names. Root itself could write
// every file and would call a door that cannot save "ok".
TEST(CheckTest, RunAsRootItMeetsTheFilesAsTheDoorsUser) {
  if (const std::string why = testing::whyNoOtherUsers(); !why.empty()) GTEST_SKIP() << why;
  const passwd* nobody = ::getpwnam("nobody");
  struct UserCase {
    const char* what;
    uid_t owner;       // of the door directory; its files stay root's, mode 0644
    std::string user;  // --user
    std::string as;    // the header's second line, up to its colon
  };
  std::vector<UserCase> cases = {
      {"the directory's owner", 4100, "",
       "as uid 4100, the owner of the door directory, as this "
       "check runs as root"},
  };
  if (nobody != nullptr) {
    cases.push_back(
        {"the user named", 0, "nobody",
         "as user \"nobody\" (uid " + std::to_string(nobody->pw_uid) + "), given by --user"});
  }
  for (const UserCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : kGoodDoor) dir.write(name, bytes);
    ASSERT_EQ(::chown(".", c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(".", 0755), 0);
    std::ostringstream out, err;
    testing::FakeClock clock;
    EXPECT_EQ(checkSetUp("Nox.cfg", asUser(c.user), clock, out, err), 1) << out.str();
    const std::string here = fs::current_path().string();
    EXPECT_NE(out.str().find(",\n" + c.as + ":\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\nFAIL  player file \"" + here +
                             "/nox.dat\": cannot be written - "
                             "error 70 (permission denied)"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(err.str(), "");
    std::ostringstream asRoot;
    EXPECT_EQ(checkSetUp("Nox.cfg", asUser("root"), clock, asRoot, err), 0)
        << "root itself meets no failure\n"
        << asRoot.str();
  }
}

TEST(CheckTest, AUserThatCannotBeTakenIsAUsageError) {
  TempDir dir;
  std::ostringstream out, err;
  testing::FakeClock clock;
  EXPECT_EQ(checkSetUp("Nox.cfg", asUser("no-such-user-here"), clock, out, err), 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "noxman: --user: there is no user \"no-such-user-here\" here\nTry 'noxman --help'\n");
}

// A drop file the BBS stopped writing long ago, the one for another caller.
TEST(CheckTest, ADropFileOlderThanADayIsAWarning) {
  TempDir dir;
  for (const auto& [name, bytes] : kGoodDoor) dir.write(name, bytes);
  testing::FakeClock clock;
  const std::int64_t written = clock.epochSeconds() - 3 * 24 * 3600;
  const timespec times[2] = {{written, 0}, {written, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "DOOR.SYS", times, 0), 0);
  std::ostringstream out, err;
  EXPECT_EQ(checkSetUp("Nox.cfg", {}, clock, out, err), 0);
  const std::size_t warning = out.str().find("\nwarn  drop file \"" + fs::current_path().string() +
                                             "/DOOR.SYS\" was written ");
  ASSERT_NE(warning, std::string::npos) << out.str();
  EXPECT_NE(out.str().find("-1990 ", warning), std::string::npos) << "the day it was written";
  EXPECT_NE(out.str().find(", more than a day before this visit", warning), std::string::npos);
}

}  // namespace
}  // namespace nox
