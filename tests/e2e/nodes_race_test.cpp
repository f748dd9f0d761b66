// Several real doors in one door directory, each with its own Nox.cfg and
// drop file, race for the last free row of nox.dat.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "tests/support/pty_door.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

using testing::PtyDoor;
using testing::TempDir;

constexpr int kNodes = 6;
constexpr int kWaitMs = 20'000;  // a sanitizer build on a busy machine
constexpr std::string_view kPause = "to continue...";
constexpr std::string_view kNoRoom = "Sorry, there is no room available in";
constexpr std::string_view kAdmitted = "Last Months Nox Champion";

std::string record(const std::string& name, const std::string& date, const std::string& score) {
  return "\"" + name + "\",\"" + date + "\",\"" + score + "\"\r\n";
}

std::string callerOf(int node) {
  return "Racer " + std::to_string(node);
}

// A champion of this month, so no rollover empties the table, and 49 players.
void writeTableWithOneFreeRow(const TempDir& dir) {
  const std::string today = SystemClock().dateText();
  std::string text = record("CHAMP", today, " 5000");
  for (int p = 1; p <= 49; ++p) text += record("P" + std::to_string(p), today, " 100");
  dir.write("nox.dat", text);
}

TEST(NodesRace, EveryCallerHasASavedRowOrSawNoRoom) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    dir.write("board.txt", "GAP\r\n");
    writeTableWithOneFreeRow(dir);
    std::vector<std::unique_ptr<PtyDoor>> doors;
    for (int n = 0; n < kNodes; ++n) {
      doors.push_back(std::make_unique<PtyDoor>(
          dir.path(), testing::PtyDoorOptions{NOXMAN_BINARY,
                                              {testing::writeGapNode(dir, n, callerOf(n), "O")}}));
    }
    // Every node through its first title, then all released at once from
    // the second: the admissions overlap.
    for (auto& door : doors) {
      ASSERT_TRUE(door->waitFor(kPause, kWaitMs)) << door->received();
      door->type("\r");
    }
    std::vector<std::size_t> marks;
    for (auto& door : doors) {
      marks.push_back(door->received().size());
      ASSERT_TRUE(door->waitFor(kPause, kWaitMs, marks.back())) << door->received();
    }
    for (auto& door : doors) door->type("\r");

    int admitted = 0;
    for (int n = 0; n < kNodes; ++n) {
      PtyDoor& door = *doors[n];
      ASSERT_TRUE(door.waitUntil(
          [](const std::string& got) {
            return got.find(kNoRoom) != std::string::npos ||
                   got.find(kAdmitted) != std::string::npos;
          },
          kWaitMs))
          << door.received();
      const bool in = door.received().find(kAdmitted) != std::string::npos;
      admitted += in;
      // An admitted caller hangs up: the visit is saved. The others leave.
      if (in) door.hangUp();
      const std::optional<int> status = door.waitExit(kWaitMs);
      ASSERT_TRUE(status && WIFEXITED(*status)) << door.received();
      const bool saved = dir.read("nox.dat").find("\"" + callerOf(n) + "\"") != std::string::npos;
      EXPECT_EQ(saved, in) << callerOf(n) << (in ? " played unsaved" : " was refused yet stored");
    }
    EXPECT_EQ(admitted, 1) << dir.read("nox.dat");
  }
}

}  // namespace
}  // namespace nox
