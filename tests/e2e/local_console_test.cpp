// The real door in LOCAL mode on a pseudo-terminal of its own: the local
// console takes the terminal over, draws the game and gives the terminal back.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/door_fixture.h"
#include "tests/support/pty_door.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::PtyDoor;
using testing::PtyDoorOptions;
using testing::TempDir;

// Generous for a sanitizer build on a busy machine.
constexpr int kWaitMs = 8000;

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool isRaw(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (t.c_iflag & (ICRNL | IXON)) == 0;
}

// What the terminal shows as text: escape sequences dropped. Enough to find a
// phrase that curses wrote in one piece, colour changes inside it included.
std::string plainText(const std::string& drawn) {
  static const std::regex escape("\x1b(\\[[0-9;?>=]*[ -/]*[@-~]|[()][0-9A-Za-z]|[=>78cDEHM])");
  return std::regex_replace(drawn, escape, "");
}

// A LOCAL game in dir, seeded from data/.
PtyDoorOptions localGame(const TempDir& dir) {
  for (const auto& entry : fs::directory_iterator(fs::path(NOX_SOURCE_DIR) / "data")) {
    fs::copy_file(entry.path(), dir.path() / entry.path().filename());
  }
  return {NOXMAN_BINARY, {"LOCAL"}, {"TERM=xterm-256color", "LC_ALL=C.UTF-8"}};
}

bool restored(const PtyDoor& door) {
  return sameSettings(door.settingsAtStart(), door.lineSettings());
}
std::string shown(const PtyDoor& door) {
  return plainText(door.received());
}
// Reads the drawing until the text shows or the time is up.
bool waitForText(PtyDoor& door, const std::string& text) {
  return door.waitUntil(
      [&](const std::string& drawn) { return plainText(drawn).find(text) != std::string::npos; },
      kWaitMs);
}
// Reads until more than `size` bytes have been drawn.
bool waitForMore(PtyDoor& door, std::size_t size) {
  return door.waitUntil([&](const std::string& drawn) { return drawn.size() > size; }, kWaitMs);
}
// Reads to the end and returns the wait status; -1 when it never ends.
int finish(PtyDoor& door) {
  return door.waitExit(kWaitMs).value_or(-1);
}

constexpr const char* kTitleText = "to continue...";

TEST(LocalConsole, TitleInRawModeThenF10RecallsToDosAndRestoresTheTerminal) {
  TempDir dir;
  PtyDoor door(dir.path(), localGame(dir));
  ASSERT_TRUE(waitForText(door, kTitleText)) << shown(door);
  EXPECT_NE(shown(door).find("V e r s i o n"), std::string::npos);
  EXPECT_NE(door.received().find("\u2554"), std::string::npos) << "box drawing as Unicode glyphs";
  EXPECT_TRUE(isRaw(door.lineSettings()));
  door.type("\x1b[21~");
  ASSERT_TRUE(waitForText(door, "Sysop has requested that you return to DOS")) << shown(door);
  EXPECT_TRUE(waitForText(door, "Door and Returning to DOS")) << shown(door);
  const int status = finish(door);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(restored(door));
}

TEST(LocalConsole, SigtermEndsTheDoorWithTheTerminalRestored) {
  TempDir dir;
  PtyDoor door(dir.path(), localGame(dir));
  ASSERT_TRUE(waitForText(door, kTitleText)) << shown(door);
  EXPECT_TRUE(isRaw(door.lineSettings()));
  ::kill(door.pid(), SIGTERM);
  const int status = finish(door);
  ASSERT_NE(status, -1) << "still running after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status)) << "ends through its own exit path, not by the signal";
  EXPECT_TRUE(restored(door));
}

// Keys typed on the console reach the game: Enter leaves the first title.
TEST(LocalConsole, EnterMovesOnFromTheTitle) {
  TempDir dir;
  PtyDoor door(dir.path(), localGame(dir));
  ASSERT_TRUE(waitForText(door, kTitleText));
  const std::size_t before = door.received().size();
  door.type("\r");
  EXPECT_TRUE(waitForMore(door, before)) << "the screen changed after Enter";
  door.type("\x1b[21~");
  EXPECT_NE(finish(door), -1);
  EXPECT_TRUE(restored(door));
}

}  // namespace
}  // namespace nox
