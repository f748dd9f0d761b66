// One Nox.cfg for every node, as today's BBS packages start a door: the node
// and the drop file on the command line, or the node appended by a BBS that
// has one door entry for all nodes, through noxman-node as it is installed.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "tests/support/occurrences.h"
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

// A BBS's own tree beside the door directory: the BBS writes each node's
// DOOR.SYS in a node directory of its own and starts doors from its root.
struct Board {
  Board() {
    fs::create_directories(door);
    fs::create_directories(bin);
    // As installed: the script with noxman beside it.
    fs::copy_file(fs::path(NOX_SOURCE_DIR) / "door/noxman-node.sh", bin / "noxman-node");
    fs::permissions(bin / "noxman-node", fs::perms::owner_all, fs::perm_options::add);
    fs::create_symlink(NOXMAN_BINARY, bin / "noxman");
    testing::writeBytes(door / "board.txt", "GAP\r\n");
    testing::writeBytes(door / "nox.dat", "\"CHAMP\",\"" + SystemClock().dateText() +
                                              "\",\" 5000\"\r\n\"Ada Lovelace\",\"12-31-1999\","
                                              "\" 1200\"\r\n\"Grace Hopper\",\"12-31-1999\","
                                              "\" 900\"\r\n");
  }
  // The one configuration; line 4 as given.
  void configure(const std::string& line4, const fs::path& where) const {
    testing::writeBytes(where / "Nox.cfg", "Test BBS\r\nSy\r\nOp\r\n" + line4 + "\r\n" +
                                               (door / "color.ans").string() + "\r\n" +
                                               (door / "mono.asc").string() +
                                               "\r\nNO\r\nN\r\nU\r\n");
  }
  void dropFile(int node, std::string_view caller) const {
    const fs::path nodeDir = root.path() / ("node" + std::to_string(node));
    fs::create_directories(nodeDir);
    testing::writeBytes(nodeDir / "DOOR.SYS",
                        testing::gapDropFile(caller, 30, std::to_string(node)));
  }
  // The door itself, started in its directory.
  std::unique_ptr<PtyDoor> start(std::vector<std::string> args) const {
    return std::make_unique<PtyDoor>(door, PtyDoorOptions{NOXMAN_BINARY, std::move(args)});
  }
  // Through noxman-node, from the BBS's own directory.
  std::unique_ptr<PtyDoor> startNode(std::vector<std::string> args) const {
    return std::make_unique<PtyDoor>(
        root.path(), PtyDoorOptions{(bin / "noxman-node").string(), std::move(args)});
  }
  std::string log() const { return testing::bytesOf(door / "nox.log"); }
  std::string players() const { return testing::bytesOf(door / "nox.dat"); }

  testing::FreshDir root;
  fs::path door = root.path() / "doors/noxman";
  fs::path bin = root.path() / "bin";
};

bool endedWithStatus(const std::optional<int>& status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// Play to the main menu, then quit: the visit is saved.
void playAndQuit(PtyDoor& door) {
  ASSERT_TRUE(testing::reachMainMenu(door, kWaitMs)) << door.received();
  door.type("4");
  ASSERT_TRUE(endedWithStatus(door.waitExit(kWaitMs), 0)) << door.received();
}

std::string today() {
  return SystemClock().dateText();
}

// Behind a BBS with one entry for every node, which appends "NODE SOCKET":
// the node comes from the BBS, {node} finds its drop file, and each caller
// plays as herself on her own node, at the same time.
TEST(OneConfigForEveryNode, TheNodeTheBbsAppendsPicksTheDropFileAndTheCaller) {
  Board board;
  board.configure((board.root.path() / "node{node}/DOOR.SYS").string(), board.door);
  board.dropFile(1, "Ada Lovelace");
  board.dropFile(2, "Grace Hopper");
  auto first = board.startNode({board.door.string(), "1", "7"});
  auto second = board.startNode({board.door.string(), "2", "8"});
  ASSERT_TRUE(testing::reachMainMenu(*first, kWaitMs)) << first->received();
  ASSERT_TRUE(testing::reachMainMenu(*second, kWaitMs)) << second->received();
  EXPECT_NE(first->received().find("Ada Lovelace"), std::string::npos);
  EXPECT_NE(second->received().find("Grace Hopper"), std::string::npos);
  EXPECT_EQ(second->received().find("Ada Lovelace"), std::string::npos) << "node 1's caller";

  const testing::CommandResult who =
      testing::runCommand("cd " + testing::shellQuoted(board.door) + " && " +
                          testing::shellQuoted(NOXMAN_BINARY) + " --who");
  EXPECT_NE(who.output.find("\n1 "), std::string::npos) << who.output;
  EXPECT_NE(who.output.find("\n2 "), std::string::npos) << who.output;
  EXPECT_NE(who.output.find("\"Grace Hopper\""), std::string::npos) << who.output;

  for (PtyDoor* door : {first.get(), second.get()}) {
    door->type("4");
    EXPECT_TRUE(endedWithStatus(door->waitExit(kWaitMs), 0)) << door->received();
  }
  const std::string saved = board.players();
  EXPECT_NE(saved.find("\"Ada Lovelace\",\"" + today() + "\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"Grace Hopper\",\"" + today() + "\""), std::string::npos) << saved;
  EXPECT_FALSE(fs::exists(board.root.path() / "nox.log")) << "a log in the BBS's directory";
}

// The drop file from the command line: line 4 is not used (here it names a
// file that is not there). A relative path is the BBS's, not the door's.
TEST(OneConfigForEveryNode, DropFileGivenOnTheCommandLineWinsOverLineFour) {
  Board board;
  board.configure("/nowhere/DOOR.SYS", board.door);
  board.dropFile(2, "Grace Hopper");
  struct Start {
    const char* what;
    std::function<std::unique_ptr<PtyDoor>()> start;
  };
  const Start starts[] = {
      {"noxman, absolute, one word",
       [&] {
         return board.start({"--dropfile=" + (board.root.path() / "node2/DOOR.SYS").string(),
                             "--node=2", "Nox.cfg"});
       }},
      {"noxman-node, relative, two words",
       [&] {
         return board.startNode({"--dropfile", "node2/DOOR.SYS", board.door.string(), "2"});
       }},
  };
  for (const Start& s : starts) {
    SCOPED_TRACE(s.what);
    auto door = s.start();
    ASSERT_NO_FATAL_FAILURE(playAndQuit(*door));
    EXPECT_NE(door->received().find("Grace Hopper"), std::string::npos);
    EXPECT_NE(board.log().find(", node \"2\""), std::string::npos) << board.log();
    EXPECT_EQ(board.log().find("/nowhere"), std::string::npos) << board.log();
  }
}

// A node directory of its own still wins where the sysop made one.
TEST(OneConfigForEveryNode, NodeDirectoryWithItsOwnConfigurationIsUsedWhenThere) {
  Board board;
  board.configure("/nowhere/DOOR.SYS", board.door);
  fs::create_directories(board.door / "node3");
  board.configure((board.root.path() / "node3/DOOR.SYS").string(), board.door / "node3");
  board.dropFile(3, "Ada Lovelace");
  auto door = board.startNode({board.door.string(), "3", "9"});
  ASSERT_NO_FATAL_FAILURE(playAndQuit(*door));
  EXPECT_NE(board.log().find("node3/Nox.cfg"), std::string::npos) << board.log();
  EXPECT_NE(board.players().find("\"Ada Lovelace\",\"" + today() + "\""), std::string::npos);
}

TEST(OneConfigForEveryNode, NodeScriptRefusesWordsItCannotStartADoorWith) {
  Board board;
  struct Case {
    std::string arguments;
    std::string says;
  };
  const Case cases[] = {
      {"", "usage: noxman-node [OPTION...] DOORDIR [NODE]"},
      {board.door.string() + " two", "noxman-node: the node is a number, not \"two\""},
      {"--node=1 " + board.door.string() + " 2",
       "noxman-node: --node=1 and the node argument 2 differ"},
      {"--dropfile", "usage: noxman-node"},
  };
  for (const Case& c : cases) {
    const testing::CommandResult result =
        testing::runProgram(board.bin / "noxman-node", c.arguments);
    EXPECT_EQ(result.status, 2) << c.arguments;
    EXPECT_TRUE(result.output.starts_with(c.says)) << c.arguments << ": " << result.output;
  }
}

}  // namespace
}  // namespace nox
