// Each BBS package's recipe from the README, run on the installed programs
// behind a stand-in that starts the door as that package does: the command
// it builds from what the sysop configured, the working directory, the
// environment and standard streams, the line's settings, the drop file
// written where that package writes it, and the hang-up the way it gives it.
// Every caller is on node 2 of one door directory with one Nox.cfg, so a
// recipe that falls back to node 1, or to another node's files, shows.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/installed_door.h"
#include "tests/support/occurrences.h"
#include "tests/support/pty_door.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using nox::testing::bytesOf;
using nox::testing::HangUpWay;
using nox::testing::joinedLines;
using nox::testing::LineSetUp;
using nox::testing::PtyDoor;
using nox::testing::PtyDoorOptions;
using nox::testing::shellQuoted;
using nox::testing::writeBytes;

constexpr int kNode = 2;
constexpr int kSocketFd = 5;  // where a socket BBS leaves the caller's socket
constexpr std::string_view kPause = "to continue...";
constexpr std::string_view kMenu = "of your choice: ";
// The door ends within a second of a hang-up; a BBS's own graces are longer.
constexpr int kEndBoundMs = 5000;

std::string replaced(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// The stand-in's tree: the BBS's own directories below root, the door
// directory at root/doors/noxman, the programs of the install.
struct Bbs {
  fs::path root;
  fs::path prefix;
  fs::path doorDir() const { return root / "doors/noxman"; }
  fs::path program(std::string_view name) const { return prefix / "bin" / name; }
};

// How a package starts the door.
struct Start {
  fs::path cwd;
  std::vector<std::string> argv;  // argv[0] is the program run
  std::vector<std::string> env;   // the whole environment
  LineSetUp line = LineSetUp::fresh;
  bool underSessionLeader = false;  // the BBS's own process leads the pty's session
  int socketFd = -1;                // a socket left open for the door at this descriptor
  bool callerOnSocket = false;      // the caller is on that socket, not on a pty
  bool loopback = false;            // the socket is a TCP connection over loopback
  int rows = 25;
  int cols = 80;
};

const std::vector<std::string> kBareEnvironment = {"PATH=/usr/bin:/bin"};

// A command line as a shell or a BBS splitting on blanks reads it.
std::vector<std::string> splitOnBlanks(const std::string& line) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t blank = line.find(' ', start);
    const std::size_t end = blank == std::string::npos ? line.size() : blank;
    if (end > start) words.push_back(line.substr(start, end - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  return words;
}

std::vector<std::string> viaShell(const std::string& line) {
  return {"/bin/sh", "-c", line};
}

// Synchronet's command line: %f the drop file's path, in quotes when it
// holds a blank; %# the node. A line with a quote or a shell character runs
// through the shell, any other is split on blanks and run directly.
std::vector<std::string> synchronetCommand(const std::string& configured,
                                           const fs::path& dropFile) {
  const std::string path = dropFile.string();
  const std::string f = path.find(' ') == std::string::npos ? path : '"' + path + '"';
  const std::string line = replaced(replaced(configured, "%f", f), "%#", std::to_string(kNode));
  if (line.find_first_of("<>|;\"") != std::string::npos) return viaShell(line);
  return splitOnBlanks(line);
}

// The README's lines, as a sysop copies them, and what they become on the
// stand-in's tree: the install's programs, the tree's door directory and
// the BBS directories below its root.
constexpr std::string_view kDoorScriptLine =
    "exec /usr/games/noxman-node /srv/bbs/doors/noxman \"$@\"";
constexpr std::string_view kSynchronetStandardCommand =
    "/usr/games/noxman-node --dropfile=%f /srv/bbs/doors/noxman %#";
constexpr std::string_view kSynchronetSocketCommand =
    "/usr/games/noxman-node --telnet=off --dropfile=%f /srv/bbs/doors/noxman %#";
constexpr std::string_view kEnigmaCmd = "/usr/games/noxman-node";
const std::vector<std::string> kEnigmaArgs = {"--dropfile", "{dropFilePath}",
                                              "/srv/bbs/doors/noxman", "{node}"};
constexpr std::string_view kNodeCommand = "/usr/games/noxman-node /srv/bbs/doors/noxman %N";

std::string enigmaArgsLine() {
  std::string line = "args: [";
  for (const std::string& arg : kEnigmaArgs) {
    line += (line.ends_with('[') ? "\"" : ", \"") + arg + '"';
  }
  return line + "]";
}

std::string onTree(const Bbs& bbs, std::string_view readme) {
  std::string text =
      replaced(std::string(readme), "/usr/games/", (bbs.prefix / "bin").string() + "/");
  text = replaced(text, "/srv/bbs/doors/noxman", bbs.doorDir().string());
  return replaced(text, "/srv/", bbs.root.string() + "/");
}

// The one-line script several packages run with the node (and the socket)
// as its arguments, in the door directory.
fs::path writeDoorScript(const Bbs& bbs) {
  fs::path script = bbs.doorDir() / "noxman.sh";
  writeBytes(script, "#!/bin/sh\n" + onTree(bbs, kDoorScriptLine) + "\n");
  fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  return script;
}

struct Recipe {
  const char* name;
  std::string bbsType;   // noxsetup's first answer
  std::string dropLine;  // noxsetup's answer for the drop file, as the README gives it
  std::string dropFile;  // where the package writes it, below /srv/; {node} filled in
  std::string dropText;  // what it writes; {node} and {socket} filled in
  std::string caller;    // the name the door greets
  std::function<Start(const Bbs&, const fs::path& dropFile)> start;
  HangUpWay hangUp;
  // The socket carries plain data (the BBS decoded the telnet): a byte 255
  // the caller sends is a key like any other.
  bool plainDataSocket = false;
};

// DOOR.SYS as a BBS writes it: the caller on COM1, the node, the minutes,
// colour; lines lines long, each ended by end.
std::string doorSys(int lines, std::string_view port, std::string_view end) {
  std::vector<std::string> text(static_cast<std::size_t>(lines), "0");
  text[0] = port;
  text[3] = "{node}";
  text[9] = "Ada Lovelace";
  text[17] = "3600";
  text[18] = "60";
  text[19] = "GR";
  return joinedLines(text, end);
}

std::string door32(std::string_view comm, std::string_view handle, std::string_view bbsId,
                   std::string_view real, std::string_view alias, std::string_view minutes,
                   std::string_view end) {
  return joinedLines(
      {std::string(comm), std::string(handle), "38400", std::string(bbsId), "1", std::string(real),
       std::string(alias), "10", std::string(minutes), "1", "{node}"},
      end);
}

// Synchronet: a native program run in its start-up directory, the door
// directory, with its drop file in the node directory (LF line ends) and
// the path passed as %f. Standard I/O: a cooked pty of its own, standard
// error to the BBS's log; a hang-up is SIGHUP with the pty still open, then
// SIGTERM 5 s later and SIGKILL 5 s after that, nothing read meanwhile.
Start synchronetStandard(const Bbs& bbs, const fs::path& dropFile) {
  Start s;
  s.cwd = bbs.doorDir();
  s.argv = synchronetCommand(onTree(bbs, kSynchronetStandardCommand), dropFile);
  s.env = {"PATH=/usr/bin:/bin", "TERM=pc3", "SBBSNODE=" + dropFile.parent_path().string() + "/",
           "SBBSNNUM=" + std::to_string(kNode)};
  s.line = LineSetUp::cooked;
  s.rows = 24;
  return s;
}

const HangUpWay kSynchronetStandardHangUp{
    false, {{SIGHUP, 5000}, {SIGTERM, 5000}, {SIGKILL, 0}}, false};

// Socket I/O: standard input and output /dev/null, the caller on a loopback
// passthru socket the BBS has already taken the telnet out of, named by
// DOOR32.SYS; no signal at a hang-up, only the socket closing.
Start synchronetSocket(const Bbs& bbs, const fs::path& dropFile) {
  Start s;
  s.cwd = bbs.doorDir();
  s.argv = synchronetCommand(onTree(bbs, kSynchronetSocketCommand), dropFile);
  s.env = {"PATH=/usr/bin:/bin", "TERM=pc3"};
  s.socketFd = kSocketFd;
  s.callerOnSocket = true;
  s.loopback = true;
  return s;
}

const HangUpWay kLineClosed{true, {}};

// ENiGMA½'s abracadabra module: cmd and an args array with {dropFilePath}
// and {node} filled in, run in the directory of cmd, on a pty of node-pty's
// (cooked); its drop files in its drop directory by node, CR LF; a hang-up
// is node-pty's kill, SIGHUP, with the pty still open.
Start enigma(const Bbs& bbs, const fs::path& dropFile) {
  const fs::path cmd = onTree(bbs, kEnigmaCmd);
  Start s;
  s.cwd = cmd.parent_path();
  s.argv = {cmd.string()};
  for (const std::string& arg : kEnigmaArgs) {
    s.argv.push_back(replaced(replaced(onTree(bbs, arg), "{dropFilePath}", dropFile.string()),
                              "{node}", std::to_string(kNode)));
  }
  s.env = {"PATH=/usr/bin:/bin", "TERM=xterm-256color"};
  s.line = LineSetUp::cooked;
  return s;
}

// SIGHUP while the line is still open; the line closes once the door has gone.
const HangUpWay kSighupThenLineClosed{false, {{SIGHUP, kEndBoundMs}}};

// Magicka's stdio mode: the configured command run by execvp with the node
// and its socket's number appended (so it must be a path alone), on a fresh
// 80x24 pty whose session the door leads, in the BBS's own directory; the
// telnet socket stays open in the door; a hang-up closes the pty.
Start magickaStdio(const Bbs& bbs, const fs::path&) {
  Start s;
  s.cwd = bbs.root / "magicka";
  s.argv = {writeDoorScript(bbs).string(), std::to_string(kNode), std::to_string(kSocketFd)};
  s.env = kBareEnvironment;
  s.socketFd = kSocketFd;
  s.rows = 24;
  return s;
}

// Its socket mode: the same command through system() with the node and the
// socket appended; the caller on that socket (telnet), standard input and
// output the BBS's own.
Start magickaSocket(const Bbs& bbs, const fs::path&) {
  Start s;
  s.cwd = bbs.root / "magicka";
  s.argv = viaShell(shellQuoted(writeDoorScript(bbs)) + " " + std::to_string(kNode) + " " +
                    std::to_string(kSocketFd));
  s.env = kBareEnvironment;
  s.socketFd = kSocketFd;
  s.callerOnSocket = true;
  return s;
}

// WWIV: its STDIO chain, %N the node, run by the shell on a pty it leaves
// cooked and whose session it leads; the drop files in the node's temporary
// directory, LF line ends; a hang-up is SIGHUP, then the line closes.
Start wwiv(const Bbs& bbs, const fs::path&) {
  Start s;
  s.cwd = bbs.root / "wwiv";
  s.argv = viaShell(replaced(onTree(bbs, kNodeCommand), "%N", std::to_string(kNode)));
  s.env = kBareEnvironment;
  s.line = LineSetUp::cooked;
  s.underSessionLeader = true;
  return s;
}

// Envy: a doors.toml entry whose script gets the node as its argument, on
// a raw pty whose session the door leads; lower-case drop files, CR LF, in
// its temporary path under the node number.
Start envy(const Bbs& bbs, const fs::path&) {
  Start s;
  s.cwd = bbs.root / "envy";
  s.argv = {writeDoorScript(bbs).string(), std::to_string(kNode)};
  s.env = kBareEnvironment;
  s.line = LineSetUp::raw;
  return s;
}

// Mystic: the command line run by /bin/sh with standard input and output
// redirected to the caller; drop files in the node's temporary directory.
Start mystic(const Bbs& bbs, const fs::path&) {
  Start s;
  s.cwd = bbs.root / "mystic";
  s.argv = viaShell(replaced(onTree(bbs, kNodeCommand), "%N", std::to_string(kNode)));
  s.env = kBareEnvironment;
  return s;
}

// Talisman: a script door given the node as its argument; lower-case drop
// files, CR LF, in the node's directory.
Start talisman(const Bbs& bbs, const fs::path&) {
  Start s;
  s.cwd = bbs.root / "talisman";
  s.argv = {writeDoorScript(bbs).string(), std::to_string(kNode)};
  s.env = kBareEnvironment;
  return s;
}

// Synchronet's start from its own installer's entry, install-xtrn.ini: the
// command line there, in the start-up directory it sets, the door directory.
Start synchronetInstaller(const Bbs& bbs, const fs::path& dropFile) {
  Start s = synchronetStandard(bbs, dropFile);
  const std::string ini = bytesOf(bbs.doorDir() / "install-xtrn.ini");
  const std::size_t at = ini.find("\ncmd = ");
  const std::size_t end = ini.find('\n', at + 1);
  const std::string cmd = at == std::string::npos ? "" : ini.substr(at + 7, end - at - 7);
  s.argv = synchronetCommand(cmd, dropFile);
  return s;
}

std::vector<Recipe> recipes() {
  const std::string sbbsId = "Synchronet BBS for Linux Version 3.20a";
  // A blank in the node directory's path: Synchronet quotes %f then, and runs
  // the command line through the shell.
  const std::string sbbsNode = "/srv/sbbs nodes/node{node}/";
  return {
      {"SynchronetStandardDoor32", "6", "", sbbsNode + "DOOR32.SYS",
       door32("0", "-1", sbbsId, "Ada Lovelace", "Ada", "60", "\n"), "Ada", synchronetStandard,
       kSynchronetStandardHangUp},
      {"SynchronetInstallerDoorSys52", "3", "", sbbsNode + "DOOR.SYS", doorSys(52, "COM1:", "\n"),
       "Ada Lovelace", synchronetInstaller, kSynchronetStandardHangUp},
      {"SynchronetStandardDoorSys31", "3", "", sbbsNode + "DOOR.SYS", doorSys(31, "COM1:", "\n"),
       "Ada Lovelace", synchronetStandard, kSynchronetStandardHangUp},
      {"SynchronetSocket", "6", "", sbbsNode + "DOOR32.SYS",
       door32("2", "{socket}", sbbsId, "Ada Lovelace", "Ada", "60", "\n"), "Ada", synchronetSocket,
       kLineClosed, true},
      {"Enigma", "6", "", "/srv/enigma/drop/node{node}/door32.sys",
       door32("2", "-1", "Test BBS", "Ada Lovelace", "ada", "546", "\r\n"), "ada", enigma,
       kSighupThenLineClosed},
      {"MagickaStdio", "6", "/srv/magicka/node{node}/door32.sys",
       "/srv/magicka/node{node}/door32.sys",
       door32("2", "{socket}", "Magicka 0.15", "Ada Lovelace", "ada", "60", "\r\n"), "ada",
       magickaStdio, kLineClosed},
      {"MagickaSocket", "6", "/srv/magicka/node{node}/door32.sys",
       "/srv/magicka/node{node}/door32.sys",
       door32("2", "{socket}", "Magicka 0.15", "Ada Lovelace", "ada", "60", "\r\n"), "ada",
       magickaSocket, kLineClosed},
      {"Wwiv", "3", "/srv/wwiv/e/{node}/temp/door.sys", "/srv/wwiv/e/{node}/temp/door.sys",
       doorSys(52, "COM1", "\n"), "Ada Lovelace", wwiv, kSighupThenLineClosed},
      {"Envy", "6", "/srv/envy/temp/{node}/door32.sys", "/srv/envy/temp/{node}/door32.sys",
       door32("0", "4", "Envy 0.1-6c10b02", "Ada Lovelace", "ada", "60", "\r\n"), "ada", envy,
       kLineClosed},
      {"Mystic", "6", "/srv/mystic/temp{node}/door32.sys", "/srv/mystic/temp{node}/door32.sys",
       door32("2", "1", "Mystic 1.12 A48", "Ada Lovelace", "ada", "60", "\r\n"), "ada", mystic,
       kLineClosed},
      {"Talisman", "6", "/srv/talisman/node{node}/door32.sys",
       "/srv/talisman/node{node}/door32.sys",
       door32("0", "0", "Talisman v0.50", "Ada Lovelace", "ada", "60", "\r\n"), "ada", talisman,
       kLineClosed},
  };
}

void PrintTo(const Recipe& r, std::ostream* out) {
  *out << r.name;
}

class BbsRecipe : public ::testing::TestWithParam<Recipe> {
 protected:
  void SetUp() override {
    const auto& install = nox::testing::installedDoor(fs::path(NOXMAN_BINARY).parent_path());
    ASSERT_EQ(install.status, 0) << install.log;
    bbs.root = tree.path();
    bbs.prefix = install.prefix;
  }

  // The door directory as the README lays it out: the starter files and one
  // Nox.cfg for every node, written by noxsetup there.
  void prepareDoorDirectory() {
    fs::create_directories(bbs.doorDir());
    for (const auto& entry : fs::directory_iterator(bbs.prefix / "share/noxman")) {
      fs::copy_file(entry.path(), bbs.doorDir() / entry.path().filename());
    }
    const Recipe& r = GetParam();
    const std::string dropLine = onTree(bbs, r.dropLine);  // {node} stays for the door
    const std::vector<std::string> answers = {r.bbsType,
                                              "Test BBS",
                                              "Sy",
                                              "Op",
                                              dropLine,
                                              (bbs.root / "text/noxc.ans").string(),
                                              (bbs.root / "text/noxm.asc").string(),
                                              "NO",
                                              "N",
                                              "U"};
    writeBytes(bbs.root / "answers", joinedLines(answers, "\n"));
    const auto setup = nox::testing::runCommand(
        "cd " + shellQuoted(bbs.doorDir()) + " && " + shellQuoted(bbs.program("noxsetup")) + " <" +
        shellQuoted(bbs.root / "answers") + " >/dev/null 2>&1");
    ASSERT_EQ(setup.status, 0);
    fs::remove(bbs.root / "answers");
    for (const char* dir : {"text", "magicka", "wwiv", "envy", "mystic", "talisman"}) {
      fs::create_directories(bbs.root / dir);
    }
  }

  fs::path writeDropFile() {
    const Recipe& r = GetParam();
    fs::path path = replaced(onTree(bbs, r.dropFile), "{node}", std::to_string(kNode));
    fs::create_directories(path.parent_path());
    writeBytes(path, replaced(replaced(r.dropText, "{node}", std::to_string(kNode)), "{socket}",
                              std::to_string(kSocketFd)));
    return path;
  }

  static PtyDoorOptions optionsFor(const Start& s, const fs::path& errorLog) {
    PtyDoorOptions o;
    o.program = s.argv.front();
    o.args.assign(s.argv.begin() + 1, s.argv.end());
    o.env = s.env;
    o.envOnly = true;
    o.line = s.line;
    o.underSessionLeader = s.underSessionLeader;
    o.inheritedSocket = s.socketFd;
    o.callerOnSocket = s.callerOnSocket;
    o.socketOverLoopback = s.loopback;
    o.rows = s.rows;
    o.cols = s.cols;
    o.errorLog = errorLog;
    o.doorName = "noxman";
    return o;
  }

  nox::testing::FreshDir tree;
  Bbs bbs;
};

TEST_P(BbsRecipe, TheCallerPlaysOnTheNodeTheBbsNamesAndAHangUpSavesTheVisit) {
  const Recipe& r = GetParam();
  ASSERT_NO_FATAL_FAILURE(prepareDoorDirectory());
  const fs::path dropFile = writeDropFile();
  const Start start = r.start(bbs, dropFile);
  const fs::path bbsLog = bbs.root / "bbs.log";
  PtyDoor door(start.cwd, optionsFor(start, bbsLog));
  ASSERT_GT(door.pid(), 0);

  // Enter at each pause up to the main menu: past the statistics the caller
  // is admitted, so from here on the visit is saved. Ctrl-C before each
  // Enter is a key the pause does not take (on the cooked line a BBS hands
  // over it would be SIGINT). A byte 255 before it is a key too where the
  // socket carries plain data; read as telnet, it would swallow the Enter.
  const std::string answer = r.plainDataSocket ? "\x03\xff\r" : "\x03\r";
  const bool atMenu = door.waitForAnswering(kMenu, kPause, answer, 15'000);
  ASSERT_TRUE(atMenu) << door.received() << "\nBBS log: " << bytesOf(bbsLog);
  EXPECT_NE(door.received().find(r.caller + "\r\n"), std::string::npos) << door.received();
  EXPECT_NE(door.received().find("Nox Bucks = $1,000"), std::string::npos);
  const std::size_t seen = door.received().size();
  door.type("2");
  EXPECT_TRUE(door.waitFor("NOX Scores", 5000, seen)) << door.received().substr(seen);
  door.type("\r");
  EXPECT_TRUE(door.waitFor(kMenu, 5000, seen));
  if (start.line != LineSetUp::raw && !start.callerOnSocket) {
    const termios t = door.lineSettings();
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u) << "the door left the line cooked";
  }

  const pid_t doorPid = door.pid();
  const PtyDoor::HungUp ended = door.hangUpAs(r.hangUp, kEndBoundMs);
  ASSERT_TRUE(ended.status.has_value()) << "the door outlived the hang-up";
  EXPECT_TRUE(door.doorGoneWithin(kEndBoundMs)) << "door " << doorPid << " still runs";
  // As the BBS learns it: the exit status, or 128 and the signal. A shell
  // between dies of the hang-up signal itself; the door saves on.
  const int status =
      WIFEXITED(*ended.status) ? WEXITSTATUS(*ended.status) : 128 + WTERMSIG(*ended.status);
  if (start.argv.front() != "/bin/sh") {
    EXPECT_EQ(status, 0);
  }
  // It ended on the first signal, or on the closed line alone.
  EXPECT_LE(ended.signalsSent, 1) << "the door needed " << ended.signalsSent << " signals";

  const std::string seenByCaller = door.received();
  for (std::size_t at = seenByCaller.find('\n'); at != std::string::npos;
       at = seenByCaller.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && seenByCaller[at - 1] == '\r') << "bare LF at byte " << at;
  }
  EXPECT_EQ(seenByCaller.find("\r\r\n"), std::string::npos);
  const std::string players = bytesOf(bbs.doorDir() / "nox.dat");
  EXPECT_NE(players.find("\"" + r.caller + "\","), std::string::npos) << players;
  EXPECT_TRUE(fs::exists(bbs.root / "text/noxm.asc"));
  EXPECT_EQ(bytesOf(bbsLog), "");
  // Nothing the door writes lands where the BBS started it.
  if (start.cwd != bbs.doorDir()) {
    for (const char* file : {"nox.log", "nox.Err", "nox.who"}) {
      EXPECT_FALSE(fs::exists(start.cwd / file)) << file;
    }
  }
}

// As a manual page's source writes a line: the install's directory left to
// be filled in, every dash escaped.
std::string roffText(std::string_view line) {
  return replaced(replaced(std::string(line), "-", "\\-"), "/usr/games/", "@NOX_PROGRAM_DIR@/");
}

// What the stand-ins run is what the README and noxman-node(6) tell a sysop
// to type.
TEST(BbsRecipes, TheReadmeAndThePageGiveEachRecipeAsItIsPlayed) {
  const std::string readme = bytesOf(fs::path(NOX_SOURCE_DIR) / "README.md");
  const std::string page = bytesOf(fs::path(NOX_SOURCE_DIR) / "docs/noxman-node.6.in");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(page.empty());
  std::vector<std::string> lines = {
      std::string(kDoorScriptLine), std::string(kSynchronetStandardCommand),
      std::string(kSynchronetSocketCommand), std::string(kNodeCommand)};
  for (const Recipe& r : recipes()) {
    if (!r.dropLine.empty()) lines.push_back(r.dropLine);
  }
  for (const std::string& line : lines) {
    const std::string quoted = line.starts_with("exec ") ? line : "`" + line + "`";
    EXPECT_NE(readme.find(quoted), std::string::npos) << "README.md lacks " << quoted;
    EXPECT_NE(page.find(roffText(line)), std::string::npos)
        << "noxman-node.6.in lacks " << roffText(line);
  }
  for (const std::string& line : {"cmd: " + std::string(kEnigmaCmd), enigmaArgsLine()}) {
    EXPECT_NE(readme.find(line), std::string::npos) << "README.md lacks " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Packages, BbsRecipe, ::testing::ValuesIn(recipes()),
                         [](const ::testing::TestParamInfo<Recipe>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
