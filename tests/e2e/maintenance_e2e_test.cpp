// The sysop's maintenance commands run while a node plays on the same
// nox.dat: what they change stays, and the node's own save still lands.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "tests/support/pty_door.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

using nox::testing::runProgram;

TEST(MaintenanceBesideANode, NothingIsLostAndTheNodesSaveLands) {
  nox::testing::TempDir dir;
  nox::testing::writeGapDoor(dir, "Grace Hopper", 60, NOX_SOURCE_DIR "/data/nox.dat");
  // A champion of this month, so that the visit rolls nothing over.
  const std::time_t now = std::time(nullptr);
  char month[16];
  std::strftime(month, sizeof month, "%m-01-%Y", std::localtime(&now));
  const std::string champion = "\"OLD CHAMP\",\"" + std::string(month) + "\",\" 4000\"\r\n";
  dir.write("nox.dat", champion + "\"CHEATER\",\"12-20-2026\",\" 99000\"\r\n" +
                           "\"Keeper\",\"12-19-2026\",\" 1200\"\r\n");
  nox::testing::PtyDoor door(
      dir.path(), {NOXMAN_BINARY, {"Nox.cfg"}, {}, true, nox::testing::LineSetUp::raw, false});
  ASSERT_GT(door.pid(), 0);
  ASSERT_TRUE(door.waitForAnswering("Nox Bucks = $1,000", "to continue...", "\r", 15'000))
      << door.received();

  // The node has loaded the table with the cheater in it and waits at its menu.
  const auto removed = runProgram(NOXMAN_BINARY, "--remove-player cheater");
  EXPECT_EQ(removed.status, 0) << removed.output;
  EXPECT_NE(removed.output.find("Removed \"CHEATER\""), std::string::npos) << removed.output;
  const auto bulletins = runProgram(NOXMAN_BINARY, "--bulletins Nox.cfg");
  EXPECT_EQ(bulletins.status, 0) << bulletins.output;
  const auto scores = runProgram(NOXMAN_BINARY, "--scores");
  EXPECT_EQ(scores.status, 0) << scores.output;
  EXPECT_NE(scores.output.find(" 1. Keeper "), std::string::npos) << scores.output;
  EXPECT_EQ(scores.output.find("CHEATER"), std::string::npos) << scores.output;
  EXPECT_EQ(dir.read("mono.bbs").find("CHEATER"), std::string::npos);

  ::kill(door.pid(), SIGHUP);
  door.hangUp();
  const std::optional<int> ended = door.waitExit(5'000);
  ASSERT_TRUE(ended.has_value()) << "the door was still running 5 s after the hang-up";
  EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0);

  // The node's save re-read the file: its caller is added, the removal stays.
  EXPECT_EQ(dir.read("nox.dat").substr(0, champion.size()), champion);
  const std::string players = dir.read("nox.dat").substr(champion.size());
  EXPECT_NE(players.find("\"Keeper\",\"12-19-2026\",\" 1200\"\r\n"), std::string::npos) << players;
  EXPECT_NE(players.find("\"Grace Hopper\","), std::string::npos) << players;
  EXPECT_EQ(players.find("CHEATER"), std::string::npos) << players;
  const std::string mono = dir.read("mono.bbs");
  EXPECT_NE(mono.find("Grace Hopper"), std::string::npos) << mono;
  EXPECT_EQ(mono.find("CHEATER"), std::string::npos) << mono;
}

}  // namespace
