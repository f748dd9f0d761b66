// The real door in BBS mode with the caller on a pseudo-terminal, as a BBS
// on this host starts it: the pty slave as standard input and output.
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/support/door_fixture.h"
#include "tests/support/pty_door.h"

namespace nox {
namespace {

using Ms = std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;
using testing::PtyDoor;
using testing::TempDir;

constexpr const char* kCaller = "Joe Caller";
const std::string kPausePrompt =
    "\r\n\x1b[1;37;40m                         Press [\x1b[1;31;40mENTER\x1b[1;37;40m] to "
    "continue...";
// Long enough for a sanitizer build on a busy machine; a door that waits for
// a stall limit or the idle timeout is far beyond it.
constexpr int kExitBoundMs = 3000;

// Writes a GAP door directory in dir; the door is to start on a cooked line,
// as a BBS leaves it.
testing::PtyDoorOptions onCookedLine(const TempDir& dir, bool controllingTty) {
  testing::writeGapDoor(dir, kCaller, 30, std::filesystem::path(NOX_SOURCE_DIR) / "data/nox.dat");
  return {NOXMAN_BINARY,
          {(dir.path() / "Nox.cfg").string()},
          {},
          controllingTty,
          testing::LineSetUp::cooked};
}

bool everyLineFeedAfterCarriageReturn(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return bytes.find("\r\r\n") == std::string::npos;
}

std::string savedRow() {
  return "\"" + std::string(kCaller) + "\",\"" + SystemClock().dateText() + "\"";
}

TEST(BbsLineTest, VisitOnTheLineIsRawExactAndHandsTheLineBack) {
  TempDir dir;
  PtyDoor door(dir.path(), onCookedLine(dir, true));
  const std::string first = door.readUntil(kPausePrompt);
  ASSERT_TRUE(first.ends_with(kPausePrompt)) << first;
  EXPECT_TRUE(first.starts_with("\x1b[2J")) << first;
  EXPECT_TRUE(everyLineFeedAfterCarriageReturn(first)) << first;

  const termios running = door.lineSettings();
  EXPECT_EQ(running.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(running.c_oflag & OPOST, 0u);
  EXPECT_EQ(running.c_iflag & (IXON | ICRNL), 0u);

  // Enter through the two titles, the champion and the statistics; 4 leaves.
  for (const char* marker : {"< NOXMAN >", "Last Months Nox Champion", "Your Nox Statistics"}) {
    door.type("\r");
    const std::string screen = door.readUntil(kPausePrompt);
    EXPECT_NE(screen.find(marker), std::string::npos) << screen;
    EXPECT_TRUE(everyLineFeedAfterCarriageReturn(screen)) << screen;
  }
  door.type("\r");
  EXPECT_NE(door.readUntil("of your choice: ").find("4. Exit Game"), std::string::npos);
  door.type("4");
  EXPECT_TRUE(door.readUntil("Please Wait...").starts_with("4\r\n"));
  const std::optional<int> status = door.waitExit(kExitBoundMs);
  ASSERT_TRUE(status.has_value()) << "the door did not end";
  EXPECT_TRUE(WIFEXITED(*status)) << *status;

  const termios after = door.lineSettings();
  const termios& found = door.settingsAtStart();
  EXPECT_EQ(after.c_iflag, found.c_iflag);
  EXPECT_EQ(after.c_oflag, found.c_oflag);
  EXPECT_EQ(after.c_cflag, found.c_cflag);
  EXPECT_EQ(after.c_lflag, found.c_lflag);
  EXPECT_NE(dir.read("nox.dat").find(savedRow()), std::string::npos) << dir.read("nox.dat");
  EXPECT_EQ(dir.read("stderr.txt"), "");
}

TEST(BbsLineTest, CallerXoffHoldsTheNextScreenUntilXon) {
  TempDir dir;
  PtyDoor door(dir.path(), onCookedLine(dir, true));
  ASSERT_TRUE(door.readUntil(kPausePrompt).ends_with(kPausePrompt));
  door.type("\x13\r");
  EXPECT_EQ(door.readFor(500), "") << "the door sent while the caller held XOFF";
  door.type("\x11");
  const std::string next = door.readUntil(kPausePrompt);
  EXPECT_NE(next.find("< NOXMAN >"), std::string::npos) << next;
  EXPECT_EQ(next.find('\x13'), std::string::npos);
}

// With the line as controlling terminal the hang-up also brings SIGHUP;
// without it the door must notice the dead line by itself.
class BbsHangUpTest : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Ttys, BbsHangUpTest, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "Controlling" : "Plain"; });

TEST_P(BbsHangUpTest, HangingUpSavesTheVisitAndEndsTheDoorPromptly) {
  TempDir dir;
  PtyDoor door(dir.path(), onCookedLine(dir, GetParam()));
  // At the main menu the caller has been admitted, so the visit counts.
  for (int pause = 0; pause < 4; ++pause) {
    ASSERT_TRUE(door.readUntil(kPausePrompt).ends_with(kPausePrompt)) << pause;
    door.type("\r");
  }
  ASSERT_NE(door.readUntil("of your choice: ").find("4. Exit Game"), std::string::npos);
  const auto hungUpAt = SteadyClock::now();
  door.hangUp();
  const std::optional<int> status = door.waitExit(kExitBoundMs);
  const auto tookMs = std::chrono::duration_cast<Ms>(SteadyClock::now() - hungUpAt).count();
  ASSERT_TRUE(status.has_value()) << "the door is still running after a hang-up";
  EXPECT_TRUE(WIFEXITED(*status)) << *status;
  ::testing::Test::RecordProperty("exit_after_hangup_ms", std::to_string(tookMs));
  EXPECT_NE(dir.read("nox.dat").find(savedRow()), std::string::npos) << dir.read("nox.dat");
  EXPECT_EQ(dir.read("stderr.txt"), "");
}

}  // namespace
}  // namespace nox
