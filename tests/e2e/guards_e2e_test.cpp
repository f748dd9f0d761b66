// The guards in the real door: the time limit on a sped-up clock, a hang-up
// while a screen is on its way, and F10 on the sysop's own terminal.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/clock.h"
#include "tests/support/pty_door.h"

namespace nox {
namespace {

using testing::PtyDoor;
using testing::PtyDoorOptions;
using testing::TempDir;

const std::filesystem::path kStarterPlayers =
    std::filesystem::path(NOX_SOURCE_DIR) / "data/nox.dat";
constexpr const char* kCaller = "Time Caller";
const std::string kPrompt = "] to continue...";
const std::string kWhite = "\x1b[1;37;40m";
const std::string kRed = "\x1b[1;31;40m";
const std::string kClosing =
    "Closing the " + kWhite + "Door and Returning to " + kRed + "Test BBS\r\n";

std::string warning(int minutes) {
  return "\r\n** You have " + std::to_string(minutes) + " minutes remaining! **\r\n\r\n";
}

// Where each text first appears after the one before; npos once one is missing.
std::size_t inOrder(const std::string& bytes, std::initializer_list<std::string> texts) {
  std::size_t at = 0;
  for (const std::string& text : texts) {
    at = bytes.find(text, at);
    if (at == std::string::npos) return at;
    at += text.size();
  }
  return at;
}

// Enter at the two title screens' prompts: past them the caller is admitted,
// so a save has his row to store.
void passTheTitles(PtyDoor& door) {
  std::size_t from = 0;
  for (int prompt = 0; prompt < 2; ++prompt) {
    ASSERT_TRUE(door.waitFor(kPrompt, 10'000, from)) << door.received();
    from = door.received().size();
    door.type("\r");
  }
  ASSERT_TRUE(door.waitFor(kPrompt, 10'000, from)) << door.received();
}

bool savedTheCaller(const TempDir& dir) {
  return dir.read("nox.dat").find(std::string("\"") + kCaller + "\",\"") != std::string::npos;
}

bool endedNormally(const std::optional<int>& status) {
  return status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

TEST(GuardsEndToEnd, CallerRunsOutOfTimeOnAClockSixtyTimesFaster) {
  const std::vector<std::string> fakeTime = testing::fakeTimeEnvironment("+0 x60");
  if (fakeTime.empty()) GTEST_SKIP() << "libfaketime is not installed (package faketime)";
  TempDir dir;
  // Five minutes less the two of grace: three, so the first tick warns of two.
  testing::writeGapDoor(dir, kCaller, 5, kStarterPlayers);
  // The minute timer runs on the monotonic clock, which libfaketime speeds up
  // too; its poll timeouts shrink with it, so a door minute is a real second.
  PtyDoor door(dir.path(),
               PtyDoorOptions{NOXMAN_BINARY, {(dir.path() / "Nox.cfg").string()}, fakeTime});
  ASSERT_NO_FATAL_FAILURE(passTheTitles(door));
  const std::optional<int> status = door.waitExit(30'000);
  const std::string& got = door.received();
  ASSERT_TRUE(endedNormally(status)) << "the door did not end on its own time limit:\n" << got;
  EXPECT_NE(
      inOrder(got, {warning(2), warning(1), kRed + "Time Limit has been Exceeded!\r\n", kClosing}),
      std::string::npos)
      << got;
  EXPECT_EQ(got.find("You have 3 minutes"), std::string::npos) << got;
  EXPECT_EQ(got.find("No input in 3 minutes!"), std::string::npos) << got;
  EXPECT_TRUE(savedTheCaller(dir)) << "running out of time saves the visit";
  EXPECT_EQ(dir.read("stderr.txt"), "");
}

TEST(GuardsEndToEnd, HangingUpWhileAScreenIsHeldEndsTheDoorAndSaves) {
  for (bool controllingTty : {true, false}) {
    TempDir dir;
    testing::writeGapDoor(dir, kCaller, 30, kStarterPlayers);
    PtyDoor door(
        dir.path(),
        PtyDoorOptions{NOXMAN_BINARY, {(dir.path() / "Nox.cfg").string()}, {}, controllingTty});
    ASSERT_NO_FATAL_FAILURE(passTheTitles(door));
    // XOFF, then Enter: the next screen starts and is held on the line.
    const std::size_t held = door.received().size();
    door.type("\x13\r");
    ASSERT_FALSE(door.waitFor("\n", 300, held)) << "the door sent while the caller held XOFF";
    door.hangUp();
    const std::optional<int> status = door.waitExit(5'000);
    ASSERT_TRUE(endedNormally(status)) << "controlling tty " << controllingTty;
    EXPECT_TRUE(savedTheCaller(dir)) << "controlling tty " << controllingTty << ":\n"
                                     << dir.read("nox.dat");
    EXPECT_EQ(dir.read("stderr.txt"), "");
  }
}

// The recall texts on the console are the console's own test; here the status
// lines and that a recall after the admission leaves the player file as it was.
TEST(GuardsEndToEnd, LocalConsoleShowsTheStatusLinesAndF10SavesNothing) {
  TempDir dir;
  for (const auto& file : std::filesystem::directory_iterator(kStarterPlayers.parent_path())) {
    std::filesystem::copy_file(file.path(), dir.path() / file.path().filename());
  }
  // A champion of this month, so no rollover rewrites the file either.
  const std::string players = "\"OLD CHAMP\",\"" + SystemClock().dateText() +
                              "\",\" 4000\"\r\n\"Keeper\",\"12-19-2026\",\" 1200\"\r\n";
  dir.write("nox.dat", players);
  PtyDoor door(dir.path(), PtyDoorOptions{NOXMAN_BINARY, {"LOCAL"}, {"TERM=xterm"}});
  ASSERT_TRUE(door.waitFor("[F10]=Return to LOCAL", 10'000)) << door.received();
  EXPECT_NE(inOrder(door.received(), {"SYSOP", "NOXMAN Version # 3.0", "{Local}", "999"}),
            std::string::npos)
      << door.received();
  // Past both titles the sysop is admitted, and the statistics follow.
  const std::size_t drawn = door.received().size();
  door.type("\r");
  // any byte past what was drawn before
  ASSERT_TRUE(door.waitFor("", 10'000, drawn + 1)) << "nothing was drawn after Enter";
  door.type("\r");
  ASSERT_TRUE(door.waitFor("Last Months Nox Champion", 10'000)) << door.received();
  door.type("\x1b[21~");
  ASSERT_TRUE(endedNormally(door.waitExit(5'000))) << door.received();
  // The admission reserved a row as it created the sysop; the recall took it
  // out again and stored nothing of the visit.
  EXPECT_EQ(door.received().find("Updating Records..."), std::string::npos) << door.received();
  EXPECT_EQ(dir.read("nox.dat"), players);
  EXPECT_EQ(dir.read("stderr.txt"), "");
}

}  // namespace
}  // namespace nox
