// The set-up mistakes a sysop makes behind today's BBS packages, each on the
// real door as the BBS starts it: what the caller sees, nox.log, standard
// error and the exit status. Before, each of them played on in silence or
// failed naming no file.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/occurrences.h"
#include "tests/support/other_user.h"
#include "tests/support/pty_door.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::PtyDoor;
using testing::PtyDoorOptions;
using testing::TempDir;

constexpr int kWaitMs = 20'000;  // a sanitizer build on a busy machine
const std::string kTrapTexts = "Please notify SYSOP, Program failure in NOXMAN\r\nError  ";

// A BBS's tree: its own directory, where it starts doors and writes each
// node's DOOR.SYS, and the door directory below it, set up for GAP.
struct Board {
  Board() {
    fs::create_directories(door);
    testing::writeBytes(door / "board.txt", "GAP\r\n");
    for (const char* starter : {"nox.dat", "nox.txt"}) {
      fs::copy_file(fs::path(NOX_SOURCE_DIR) / "data" / starter, door / starter);
    }
    for (const int node : {1, 2}) {
      fs::create_directories(bbs.path() / ("node" + std::to_string(node)));
      testing::writeBytes(nodeDropFile(node),
                          testing::gapDropFile(node == 1 ? "Ada Lovelace" : "Grace Hopper", 30,
                                               std::to_string(node)));
    }
    configure(door / "Nox.cfg", nodeDropFile(1).string());
    fs::copy_file(NOX_SOURCE_DIR "/door/noxman-node.sh", bbs.path() / "noxman-node");
    fs::permissions(bbs.path() / "noxman-node", fs::perms::owner_all, fs::perm_options::add);
    fs::create_symlink(NOXMAN_BINARY, bbs.path() / "noxman");
  }
  fs::path nodeDropFile(int node) const {
    return bbs.path() / ("node" + std::to_string(node)) / "DOOR.SYS";
  }
  void configure(const fs::path& cfg, const std::string& dropFile,
                 const std::string& colourBulletin = "") const {
    testing::writeBytes(
        cfg, "Test BBS\r\nSy\r\nOp\r\n" + dropFile + "\r\n" +
                 (colourBulletin.empty() ? (door / "color.ans").string() : colourBulletin) +
                 "\r\n" + (door / "mono.asc").string() + "\r\nNO\r\nN\r\nU\r\n");
  }
  std::string log() const { return testing::bytesOf(door / "nox.log"); }
  std::string players() const { return testing::bytesOf(door / "nox.dat"); }

  TempDir bbs;  // the BBS's own directory, the working directory of the test
  fs::path door = bbs.path() / "doors/noxman";
};

struct Mistake {
  const char* what;
  // Lays the mistake into the board; returns how the BBS starts the door and where.
  std::function<PtyDoorOptions(Board&)> arrange;
  std::function<fs::path(const Board&)> startIn;
  std::string callerReads;  // the line after the error trap's texts
  int number;
  std::string logged;  // the failure's words as nox.log and standard error give them; % is
                       // the door directory, @ the BBS's
  bool writesLogs;     // into the door directory
};

std::string filled(std::string text, const Board& board) {
  for (std::size_t at; (at = text.find('%')) != std::string::npos;) {
    text.replace(at, 1, board.door.string());
  }
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
    text.replace(at, 1, board.bbs.path().string());
  }
  return text;
}

fs::path inTheBbs(const Board& board) {
  return board.bbs.path();
}
fs::path inTheDoor(const Board& board) {
  return board.door;
}

const Mistake kMistakes[] = {
    {"a node's Nox.cfg copied from node 1's",
     [](Board& b) {
       fs::create_directories(b.door / "node2");
       b.configure(b.door / "node2/Nox.cfg", b.nodeDropFile(1).string());
       return PtyDoorOptions{(b.bbs.path() / "noxman-node").string(), {b.door.string(), "2", "7"}};
     },
     inTheBbs, "The BBS handed this node the caller file of another node.", 54,
     "error 54 (bad file mode): read the node from line 4 of \"@/node1/DOOR.SYS\": the file is "
     "node 1's, and this door runs as node 2 (--node)",
     true},
    {"BOARD.TXT naming DOOR32 for a DOOR.SYS",
     [](Board& b) {
       testing::writeBytes(b.door / "board.txt", "DOOR32\r\n");
       return PtyDoorOptions{NOXMAN_BINARY, {"Nox.cfg"}};
     },
     inTheDoor, "The BBS's caller file is not of the kind the door is set up for.", 54,
     "error 54 (bad file mode): read line 1 of \"@/node1/DOOR.SYS\": the comm type \"COM1:\" is "
     "not 0, 1 or 2, so this is no DOOR32.SYS - does BOARD.TXT (\"DOOR32\") name this file's BBS "
     "type?",
     true},
    {"started from the BBS's directory with a relative path",
     [](Board&) {
       return PtyDoorOptions{NOXMAN_BINARY, {"doors/noxman/Nox.cfg"}};
     },
     inTheBbs, "The door was started outside its own directory.", 53,
     "error 53 (file not found): start the door in \"@\": not a door directory (no board.txt, "
     "no nox.dat there); nothing was written - start the door in its own directory, as "
     "noxman-node does",
     false},
    {"a bulletin path naming nox.dat",
     [](Board& b) {
       b.configure(b.door / "Nox.cfg", b.nodeDropFile(1).string(), "nox.dat");
       return PtyDoorOptions{NOXMAN_BINARY, {"Nox.cfg"}};
     },
     inTheDoor, "A bulletin path of the door's set-up names one of the door's own files.", 64,
     "error 64 (bad file name): take the bulletin paths from \"%/Nox.cfg\": line 5, colour "
     "bulletin \"%/nox.dat\", is the player file",
     true},
    {"a local logon on a terminal that cannot show the screen",
     [](Board& b) {
       std::string local = testing::gapDropFile("Ada Lovelace", 30, "1");
       local.replace(0, 5, "COM0:");
       testing::writeBytes(b.nodeDropFile(1), local);
       return PtyDoorOptions{NOXMAN_BINARY, {"Nox.cfg"}, {"TERM=dumb"}};
     },
     inTheDoor, "A local logon needs a terminal that can show the door's 80x25 screen.", 68,
     "error 68 (device unavailable): show the local screen of a local logon: TERM=dumb cannot "
     "move the cursor",
     true},
};

class SetUpMistake : public ::testing::TestWithParam<Mistake> {};

// The visit ends at once, by itself, before the title: the caller reads why
// in a line of their own, the sysop finds the file, the place and what was
// expected, and nothing of the players changes.
TEST_P(SetUpMistake, EndsTheVisitBeforeTheTitleAndSaysWhy) {
  const Mistake& m = GetParam();
  Board board;
  const PtyDoorOptions options = m.arrange(board);
  const std::string players = board.players();
  PtyDoor door(m.startIn(board), options);
  const std::optional<int> status = door.waitExit(kWaitMs);
  ASSERT_TRUE(status.has_value()) << "still running: " << door.received();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;

  const std::string number = std::to_string(m.number);
  const std::string named = m.number == 53   ? "File not found\r\n"
                            : m.number == 64 ? "Bad file name specified\r\n"
                                             : "";
  EXPECT_EQ(door.received(), named + kTrapTexts + number + "\r\n" + m.callerReads + "\r\n");
  const std::string logged = filled(m.logged, board);
  EXPECT_NE(door.errors().find("noxman: " + logged + "\n"), std::string::npos) << door.errors();
  EXPECT_EQ(board.players(), players);
  if (m.writesLogs) {
    EXPECT_NE(board.log().find("] failure: " + logged + "\r\n"), std::string::npos) << board.log();
    EXPECT_NE(board.log().find("] visit end: reason 0 (failure), status 1, "), std::string::npos)
        << board.log();
    EXPECT_NE(testing::bytesOf(board.door / "nox.Err").find("NOXMAN ERROR " + number + " "),
              std::string::npos);
  } else {
    EXPECT_FALSE(fs::exists(board.door / "nox.log"));
    EXPECT_FALSE(fs::exists(board.door / "nox.Err"));
  }
  EXPECT_FALSE(fs::exists(board.bbs.path() / "nox.log")) << "the log in the BBS's directory";
  EXPECT_FALSE(fs::exists(board.bbs.path() / "nox.Err"));
}

INSTANTIATE_TEST_SUITE_P(Mistakes, SetUpMistake, ::testing::ValuesIn(kMistakes),
                         [](const auto& test) {
                           std::string name;
                           for (const char c : std::string(test.param.what)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

// A corrupt nox.dat: the caller is on the line by then and reads the trap's
// texts there; the sysop reads the file, the line and what is wrong with it.
TEST(SetUpMistakes, ACorruptPlayerFileIsNamedWithItsLineAndFault) {
  Board board;
  testing::writeBytes(
      board.door / "nox.dat",
      "\"CHAMP\",\"12-01-2026,\" 5000\"\r\n\"Ada Lovelace\",\"12-31-1999\",\" 9\"\r\n");
  PtyDoor door(board.door, {NOXMAN_BINARY, {"Nox.cfg"}});
  const std::optional<int> status = door.waitExit(kWaitMs);
  ASSERT_TRUE(status.has_value()) << "still running: " << door.received();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
  EXPECT_NE(door.received().find(kTrapTexts + "62\r\n"), std::string::npos) << door.received();
  const std::string told =
      "error 62 (input past end of file): read the champion's row, line 1, "
      "of \"" +
      (board.door / "nox.dat").string() + "\": a quote not closed";
  EXPECT_NE(board.log().find("] failure: " + told + "\r\n"), std::string::npos) << board.log();
  EXPECT_NE(door.errors().find("noxman: " + told + "\n"), std::string::npos) << door.errors();
}

// The log of a visit through noxman-node: each line is node 2's, the end
// says the reason and the status apart, and a caller who leaves at the
// first title leaves no row, so no "score saved".
TEST(SetUpMistakes, TheLogNamesTheNodeOnEveryLineAndSaysReasonAndStatus) {
  Board board;
  board.configure(board.door / "Nox.cfg", (board.bbs.path() / "node{node}/DOOR.SYS").string());
  auto door = std::make_unique<PtyDoor>(
      board.bbs.path(),
      PtyDoorOptions{(board.bbs.path() / "noxman-node").string(), {board.door.string(), "2"}});
  ASSERT_TRUE(door->waitFor("to continue...", kWaitMs)) << door->received();
  door->hangUp();
  ASSERT_TRUE(door->waitExit(kWaitMs).has_value());
  EXPECT_EQ(board.players().find("Grace Hopper"), std::string::npos) << board.players();

  door = std::make_unique<PtyDoor>(
      board.bbs.path(),
      PtyDoorOptions{(board.bbs.path() / "noxman-node").string(), {board.door.string(), "2"}});
  ASSERT_TRUE(testing::reachMainMenu(*door, kWaitMs)) << door->received();
  door->type("4");
  ASSERT_TRUE(door->waitExit(kWaitMs).has_value());
  EXPECT_NE(board.players().find("Grace Hopper"), std::string::npos) << board.players();

  std::istringstream lines(board.log());
  std::vector<std::string> ends;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.substr(20, 7), "node 2 ") << line;
    if (line.find("] visit end: ") != std::string::npos)
      ends.push_back(line.substr(line.find("] ") + 2));
  }
  ASSERT_EQ(ends.size(), 2u) << board.log();
  EXPECT_TRUE(ends[0].starts_with("visit end: reason 8 (carrier lost), status 0, ")) << ends[0];
  EXPECT_TRUE(ends[0].ends_with("score not saved\r")) << ends[0];
  EXPECT_TRUE(ends[1].starts_with("visit end: reason 4 (quit), status 0, ")) << ends[1];
  EXPECT_TRUE(ends[1].ends_with("score saved\r")) << ends[1];
}

// Past 1 MiB the log moves aside; three old ones are kept, the oldest goes.
TEST(SetUpMistakes, ThreeOldLogsAreKept) {
  Board board;
  testing::writeBytes(board.door / "nox.log", std::string((1 << 20) + 1, 'x') + "\r\n");
  for (const int n : {1, 2, 3}) {
    testing::writeBytes(board.door / ("nox.log." + std::to_string(n)),
                        "generation " + std::to_string(n) + "\r\n");
  }
  PtyDoor door(board.door, {NOXMAN_BINARY, {"Nox.cfg"}});
  ASSERT_TRUE(door.waitFor("to continue...", kWaitMs)) << door.received();
  door.hangUp();
  ASSERT_TRUE(door.waitExit(kWaitMs).has_value());
  EXPECT_EQ(testing::bytesOf(board.door / "nox.log.2"), "generation 1\r\n");
  EXPECT_EQ(testing::bytesOf(board.door / "nox.log.3"), "generation 2\r\n");
  EXPECT_FALSE(fs::exists(board.door / "nox.log.4"));
  EXPECT_TRUE(testing::bytesOf(board.door / "nox.log.1").starts_with("xxx"));
  EXPECT_NE(board.log().find("] visit end: "), std::string::npos) << board.log();
}

// --check as the BBS will run the door: run as root, it meets the files as
// the owner of the door directory would, or as --user's user; before, root
// could write everything and called a door that cannot save "ok".
TEST(SetUpMistakes, CheckRunAsRootMeetsTheFilesAsTheDoorsUser) {
  if (const std::string why = testing::whyNoOtherUsers(); !why.empty()) GTEST_SKIP() << why;
  Board board;
  fs::permissions(board.bbs.path(), fs::perms::all);
  fs::permissions(board.bbs.path() / "doors", fs::perms::all);
  // The BBS's user owns the door directory; the files stay root's, 0644.
  ASSERT_EQ(::chown(board.door.c_str(), 4100, 4100), 0);
  const std::string check = "cd " + testing::shellQuoted(board.door) + " && " +
                            testing::shellQuoted(NOXMAN_BINARY) + " --check";
  const testing::CommandResult asOwner = testing::runCommand(check + " --node=1 Nox.cfg");
  EXPECT_EQ(asOwner.status, 1) << asOwner.output;
  EXPECT_NE(asOwner.output.find("\nas uid 4100, the owner of the door directory, as this check "
                                "runs as root:\n"),
            std::string::npos)
      << asOwner.output;
  EXPECT_NE(asOwner.output.find("\nFAIL  player file \"" + (board.door / "nox.dat").string() +
                                "\": cannot be written"),
            std::string::npos)
      << asOwner.output;

  ASSERT_EQ(::chown(board.door.c_str(), 0, 0), 0);
  const testing::CommandResult asRoot = testing::runCommand(check + " Nox.cfg");
  EXPECT_EQ(asRoot.status, 0) << asRoot.output;
  EXPECT_NE(asRoot.output.find("check as it with --user=NAME)\n"), std::string::npos)
      << asRoot.output;
  if (::getpwnam("nobody") != nullptr) {
    const testing::CommandResult asNobody = testing::runCommand(check + " --user nobody Nox.cfg");
    EXPECT_EQ(asNobody.status, 1) << asNobody.output;
    EXPECT_NE(asNobody.output.find(", given by --user:\n"), std::string::npos) << asNobody.output;
  }
}

}  // namespace
}  // namespace nox
