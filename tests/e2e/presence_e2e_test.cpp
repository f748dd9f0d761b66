// Real doors on several nodes of one door directory: what --who sees, a
// caller who is playing already, and a door killed in the middle of a visit.
#include <signal.h>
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

using testing::PtyDoor;
using testing::PtyDoorOptions;
using testing::TempDir;

constexpr int kWaitMs = 20'000;  // a sanitizer build on a busy machine
constexpr std::string_view kPause = "to continue...";
constexpr std::string_view kTitle = "V e r s i o n";
constexpr std::string_view kClosing = "Closing the ";

// A champion of this month, so no visit rolls the table over, and the
// caller, who last played long ago.
std::string playersWithGrace() {
  return "\"CHAMP\",\"" + SystemClock().dateText() +
         "\",\" 5000\"\r\n\"Grace Hopper\",\"12-31-1999\",\" 1200\"\r\n";
}

void gapBoard(const TempDir& dir) {
  dir.write("board.txt", "GAP\r\n");
  dir.write("nox.dat", playersWithGrace());
}

std::unique_ptr<PtyDoor> startNode(const TempDir& dir, int node, std::string_view caller,
                                   std::string_view playLimit) {
  return std::make_unique<PtyDoor>(
      dir.path(),
      PtyDoorOptions{NOXMAN_BINARY, {testing::writeGapNode(dir, node, caller, playLimit)}});
}

bool endedWithStatusZero(const std::optional<int>& status) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

struct SecondVisit {
  const char* playLimit;
  std::string_view told;  // what the second node's caller reads before the closing text
  std::string_view logged;
};

class SameCallerOnTwoNodes : public ::testing::TestWithParam<SecondVisit> {};

TEST_P(SameCallerOnTwoNodes, TheSecondIsRefusedBeforeTheTitleAndSavesNothing) {
  const SecondVisit& c = GetParam();
  TempDir dir;
  gapBoard(dir);
  auto first = startNode(dir, 1, "Grace Hopper", c.playLimit);
  ASSERT_TRUE(testing::reachMainMenu(*first, kWaitMs)) << first->received();

  const testing::CommandResult who = testing::runProgram(NOXMAN_BINARY, "--who");
  EXPECT_EQ(who.status, 0) << who.output;
  EXPECT_NE(who.output.find("Node  Minutes left  Since"), std::string::npos) << who.output;
  EXPECT_NE(who.output.find(std::to_string(first->pid()) + "  no       \"Grace Hopper\"\n"),
            std::string::npos)
      << who.output;
  EXPECT_TRUE(who.output.substr(who.output.find('\n') + 1).starts_with("1 ")) << who.output;

  const testing::CommandResult removal =
      testing::runProgram(NOXMAN_BINARY, "--remove-player 'grace hopper'");
  EXPECT_EQ(removal.status, 4);
  EXPECT_EQ(removal.output,
            "noxman: \"grace hopper\" is playing on node 1 now; nothing was changed\n");
  EXPECT_EQ(dir.read("nox.dat"), playersWithGrace());

  auto second = startNode(dir, 2, "GRACE HOPPER", c.playLimit);
  ASSERT_TRUE(second->waitFor(kClosing, kWaitMs)) << second->received();
  const std::optional<int> refused = second->waitExit(kWaitMs);
  ASSERT_TRUE(endedWithStatusZero(refused)) << second->received();
  const std::string& seen = second->received();
  EXPECT_EQ(seen.find(kTitle), std::string::npos) << seen;
  const std::size_t told = seen.find(c.told);
  ASSERT_NE(told, std::string::npos) << seen;
  EXPECT_LT(told, seen.find(kClosing));
  EXPECT_EQ(dir.read("nox.dat"), playersWithGrace()) << "the refused visit saved";
  EXPECT_NE(dir.read("nox.log").find("[" + std::to_string(second->pid()) + "] visit end: " +
                                     std::string(c.logged) + ", 0 minutes played, score not saved"),
            std::string::npos)
      << dir.read("nox.log");

  // The first visit is saved at its end, as the only row of its caller.
  first->hangUp();
  ASSERT_TRUE(endedWithStatusZero(first->waitExit(kWaitMs))) << first->received();
  const std::string saved = dir.read("nox.dat");
  EXPECT_EQ(testing::occurrences(saved, "\"Grace Hopper\",\"" + SystemClock().dateText() + "\""),
            1u)
      << saved;
  EXPECT_EQ(saved.find("GRACE HOPPER"), std::string::npos) << saved;
  EXPECT_EQ(testing::runProgram(NOXMAN_BINARY, "--who").output, "Nobody is playing now.\n");
}

INSTANTIATE_TEST_SUITE_P(
    PlayLimits, SameCallerOnTwoNodes,
    ::testing::Values(SecondVisit{"O", "                        once a day...",
                                  "reason 2 (already played today), status 0"},
                      SecondVisit{"U", "                        You are already playing on node 1.",
                                  "reason 3 (already playing on another node), status 0"}),
    [](const auto& test) {
      return std::string(test.param.playLimit) == "O" ? "OnceADay" : "Unlimited";
    });

// Nodes that start the same caller at the same moment: one plays.
TEST(SameCallerOnManyNodes, OnlyOneOfThoseStartedAtOnceIsAdmitted) {
  constexpr int kNodes = 4;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    gapBoard(dir);
    std::vector<std::unique_ptr<PtyDoor>> doors;
    for (int n = 1; n <= kNodes; ++n) doors.push_back(startNode(dir, n, "Grace Hopper", "U"));
    // Every door decides before any ends: a visit that has ended no longer
    // keeps its caller from another node.
    for (auto& door : doors) {
      ASSERT_TRUE(door->waitUntil(
          [](const std::string& got) {
            return got.find(kPause) != std::string::npos ||
                   got.find("You are already playing on node") != std::string::npos;
          },
          kWaitMs))
          << door->received();
    }
    int admitted = 0;
    for (auto& door : doors) {
      const bool playing = door->received().find(kTitle) != std::string::npos;
      admitted += playing;
      if (playing) door->hangUp();
    }
    EXPECT_EQ(admitted, 1);
    for (auto& door : doors) EXPECT_TRUE(door->waitExit(kWaitMs).has_value()) << door->received();
    EXPECT_EQ(testing::occurrences(dir.read("nox.dat"), "Grace Hopper"), 1u) << dir.read("nox.dat");
  }
}

// A kill -9 runs nothing of the door's: its record stays, but never as alive.
TEST(KilledDoor, LeavesNoRecordThatLooksAlive) {
  TempDir dir;
  gapBoard(dir);
  auto killed = startNode(dir, 1, "Grace Hopper", "O");
  ASSERT_TRUE(testing::reachMainMenu(*killed, kWaitMs)) << killed->received();
  ASSERT_NE(testing::runProgram(NOXMAN_BINARY, "--who").output.find("\"Grace Hopper\""),
            std::string::npos);
  ASSERT_EQ(::kill(killed->pid(), SIGKILL), 0);
  const std::optional<int> status = killed->waitExit(kWaitMs);
  ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
  ASSERT_FALSE(std::filesystem::is_empty(dir.path() / "nox.who")) << "the record was left";

  const testing::CommandResult who = testing::runProgram(NOXMAN_BINARY, "--who");
  EXPECT_EQ(who.status, 0);
  EXPECT_EQ(who.output, "Nobody is playing now.\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "nox.who")) << "the dead record was removed";

  // The caller comes back on another node and plays; the sysop may remove them.
  auto again = startNode(dir, 2, "Grace Hopper", "O");
  EXPECT_TRUE(testing::reachMainMenu(*again, kWaitMs)) << again->received();
  again->hangUp();
  EXPECT_TRUE(endedWithStatusZero(again->waitExit(kWaitMs)));
  EXPECT_EQ(testing::runProgram(NOXMAN_BINARY, "--remove-player 'Grace Hopper' node2.cfg").status,
            0);
}

}  // namespace
}  // namespace nox
