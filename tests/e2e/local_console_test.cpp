// The real door in LOCAL mode on a pseudo-terminal of its own: the local
// console takes the terminal over, draws the game and gives the terminal back.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/door_fixture.h"
#include "tests/support/line_settings.h"
#include "tests/support/pty_door.h"
#include "tests/support/terminal_screen.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::isRaw;
using testing::PtyDoor;
using testing::PtyDoorOptions;
using testing::sameSettings;
using testing::TempDir;

// Generous for a sanitizer build on a busy machine.
constexpr int kWaitMs = 8000;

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

// The terminal as a person sees it, drawn from what came since `from`.
std::string seenSince(const PtyDoor& door, std::size_t from, int rows, int cols) {
  testing::TerminalScreen screen(rows, cols, true);
  screen.feed(door.received().substr(from));
  return screen.text();
}
bool waitForSeen(PtyDoor& door, std::size_t from, int rows, int cols, const std::string& text) {
  return door.waitUntil(
      [&](const std::string&) {
        return seenSince(door, from, rows, cols).find(text) != std::string::npos;
      },
      kWaitMs);
}

// Curses draws top to bottom: once the status line's end shows, the frame is whole.
constexpr const char* kLastDrawn = "[F10]=Return to LOCAL";
constexpr const char* kTitleLetters = "╔╗ ║  ╔══╗  ╚╗╔╝ ╔╗╔╗  ╔══╗  ╔╗ ║";

// Row 1 of the game's screen, where the title's letters start at column 22,
// and the status line's "NOXMAN Version" at column 29 of row 24, both as the
// terminal shows them with the 80x25 screen centred.
void expectCentred(const std::string& seen, int rows, int cols) {
  const int top = (rows - 25) / 2, left = (cols - 80) / 2;
  std::vector<std::string> lines;
  std::istringstream in(seen);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(rows)) << seen;
  EXPECT_EQ(lines[static_cast<std::size_t>(top)], std::string(left + 21, ' ') + kTitleLetters)
      << seen;
  const std::string& status = lines[static_cast<std::size_t>(top) + 23];
  EXPECT_EQ(status.find("NOXMAN Version"), static_cast<std::size_t>(left + 28)) << seen;
  for (int r = 0; r < top; ++r) EXPECT_EQ(lines[static_cast<std::size_t>(r)], "") << r;
}

struct Size {
  int rows, cols;
};

class ConsoleSize : public ::testing::TestWithParam<Size> {};

INSTANTIATE_TEST_SUITE_P(Sizes, ConsoleSize,
                         ::testing::Values(Size{25, 80}, Size{40, 132}, Size{20, 60}),
                         [](const auto& p) {
                           return std::to_string(p.param.cols) + "x" + std::to_string(p.param.rows);
                         });

TEST_P(ConsoleSize, ScreenIsCentredOrTheTerminalIsToldWhatItLacks) {
  const Size size = GetParam();
  TempDir dir;
  PtyDoorOptions options = localGame(dir);
  options.rows = size.rows;
  options.cols = size.cols;
  PtyDoor door(dir.path(), options);
  if (size.cols < 80 || size.rows < 25) {
    const std::string told =
        "this one is " + std::to_string(size.cols) + " x " + std::to_string(size.rows) + ".";
    ASSERT_TRUE(waitForSeen(door, 0, size.rows, size.cols, told))
        << seenSince(door, 0, size.rows, size.cols);
    EXPECT_NE(seenSince(door, 0, size.rows, size.cols).find("of 80 columns x 25 rows;"),
              std::string::npos);
  } else {
    ASSERT_TRUE(waitForSeen(door, 0, size.rows, size.cols, kLastDrawn));
    expectCentred(seenSince(door, 0, size.rows, size.cols), size.rows, size.cols);
  }
  door.type("\x1b[21~");
  EXPECT_EQ(finish(door), 0);
  EXPECT_TRUE(restored(door));
}

// Too small, then large enough, then larger, then Ctrl-L: each time the whole
// screen comes back from the model; at the end the last screen stays for the
// shell, without the status lines.
TEST(LocalConsole, ResizesAndCtrlLRedrawTheWholeScreenAndTheLastScreenStays) {
  TempDir dir;
  PtyDoorOptions options = localGame(dir);
  options.rows = 20;
  options.cols = 60;
  PtyDoor door(dir.path(), options);
  ASSERT_TRUE(waitForSeen(door, 0, 20, 60, "this one is 60 x 20."));
  for (const Size size : {Size{25, 80}, Size{40, 132}}) {
    const std::size_t mark = door.received().size();
    door.resize(size.rows, size.cols);
    ASSERT_TRUE(waitForSeen(door, mark, size.rows, size.cols, kLastDrawn))
        << seenSince(door, mark, size.rows, size.cols);
    expectCentred(seenSince(door, mark, size.rows, size.cols), size.rows, size.cols);
  }
  door.type("\r");  // on to the second title, still at 132x40
  ASSERT_TRUE(waitForText(door, "< NOXMAN >"));
  const std::size_t mark = door.received().size();
  door.type("\x0c");
  ASSERT_TRUE(waitForSeen(door, mark, 40, 132, kLastDrawn));
  EXPECT_NE(seenSince(door, mark, 40, 132).find("< NOXMAN >"), std::string::npos)
      << seenSince(door, mark, 40, 132);

  door.type("\x1b[21~");
  EXPECT_EQ(finish(door), 0);
  const std::string& all = door.received();
  const std::string last = all.substr(all.rfind("\x1b[?1049l"));
  const std::string kept = plainText(last);
  EXPECT_NE(kept.find("Closing the Door and Returning to DOS"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("[F10]"), std::string::npos) << kept;
  EXPECT_TRUE(restored(door));
}

TEST(LocalConsole, DumbTerminalEndsLocalWithAMessageBeforeAnythingIsPlayed) {
  TempDir dir;
  PtyDoorOptions options = localGame(dir);
  options.env = {"TERM=dumb", "LC_ALL=C.UTF-8"};
  const std::string playersBefore = dir.read("nox.dat");
  PtyDoor door(dir.path(), options);
  const int status = finish(door);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(door.errors(),
            "noxman: LOCAL needs a terminal that can show its 80x25 screen: TERM=dumb cannot "
            "move the cursor\n");
  EXPECT_EQ(door.received(), "") << "nothing drawn";
  EXPECT_EQ(dir.read("nox.dat"), playersBefore);
  EXPECT_FALSE(dir.exists("nox.Err"));
  EXPECT_TRUE(restored(door));
}

}  // namespace
}  // namespace nox
