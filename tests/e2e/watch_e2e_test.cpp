// The sysop's watch on the real programs: a caller plays on one
// pseudo-terminal while noxman --watch runs on another, as a sysop at the
// BBS machine's shell would run it.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/cp437.h"
#include "console/text_screen.h"
#include "door/watch_protocol.h"
#include "door/watch_socket.h"
#include "tests/support/other_user.h"
#include "tests/support/pty_door.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_screen.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::PtyDoor;
using testing::PtyDoorOptions;
using testing::TempDir;

constexpr int kWaitMs = 20'000;  // a sanitizer build on a busy machine
constexpr std::string_view kPause = "to continue...";
constexpr std::string_view kMenu = "of your choice: ";
constexpr const char* kF10 = "\x1b[21~";
constexpr const char* kCtrlBracket = "\x1d";

testing::CommandResult noxman(const std::string& arguments) {
  return testing::runCommand(testing::shellQuoted(NOXMAN_BINARY) + " " + arguments + " 2>&1");
}

// This month's champion, so no visit rolls the table over.
std::string players() {
  return "\"CHAMP\",\"" + SystemClock().dateText() + "\",\" 5000\"\r\n";
}

std::unique_ptr<PtyDoor> startNode(const TempDir& dir, int node, std::string_view caller) {
  auto door = std::make_unique<PtyDoor>(
      dir.path(), PtyDoorOptions{NOXMAN_BINARY, {testing::writeGapNode(dir, node, caller, "U")}});
  // Blocked in its wait at the first title, the door has made its watch point.
  EXPECT_TRUE(door->waitFor(kPause, kWaitMs)) << door->received();
  testing::waitUntilBlocked(door->pid());
  return door;
}

std::unique_ptr<PtyDoor> startWatcher(const TempDir& dir, std::vector<std::string> args,
                                      int rows = 25, int cols = 80) {
  args.insert(args.begin(), "--watch");
  PtyDoorOptions options{NOXMAN_BINARY, std::move(args), {"TERM=xterm-256color", "LC_ALL=C.UTF-8"}};
  options.rows = rows;
  options.cols = cols;
  return std::make_unique<PtyDoor>(dir.path(), options);
}

// The caller's terminal from its last clear on, as an ANSI terminal draws it.
testing::TerminalScreen callersScreen(const PtyDoor& caller) {
  const std::string& got = caller.received();
  const std::size_t clear = got.rfind("\x1b[2J");
  testing::TerminalScreen screen(25, 80, false);
  screen.feed(clear == std::string::npos ? got : got.substr(clear));
  return screen;
}

// The sysop's terminal as it shows now; the 80x25 screen sits at its centre.
std::vector<std::string> watcherRows(const PtyDoor& watcher, int rows = 25, int cols = 80) {
  testing::TerminalScreen screen(rows, cols, true);
  screen.feed(watcher.received());
  std::vector<std::string> shown;
  const int top = (rows - 25) / 2, left = (cols - 80) / 2;
  for (int r = 1; r <= 25; ++r) {
    const std::string row = screen.row(top + r);
    std::size_t at = 0;  // past `left` glyphs, each one to three bytes here
    for (int c = 0; c < left && at < row.size(); ++c) {
      do ++at;
      while (at < row.size() && (static_cast<unsigned char>(row[at]) & 0xC0) == 0x80);
    }
    shown.push_back(row.substr(std::min(at, row.size())));
  }
  return shown;
}

bool watcherShows(PtyDoor& watcher, std::string_view text, int rows = 25, int cols = 80) {
  return watcher.waitUntil(
      [&](const std::string&) {
        for (const std::string& row : watcherRows(watcher, rows, cols)) {
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      kWaitMs);
}

// Rows 1 to 23, the game's window, as the caller sees them.
std::vector<std::string> gameRows(const PtyDoor& caller) {
  const testing::TerminalScreen seen = callersScreen(caller);
  std::vector<std::string> rows;
  for (int r = 1; r <= 23; ++r) rows.push_back(seen.row(r));
  return rows;
}

// Waits until the watcher's terminal shows the caller's screen in its game
// rows: the screen arrives whole, but the terminal draws it in pieces.
::testing::AssertionResult showsTheCallersScreen(PtyDoor& watcher, const PtyDoor& caller,
                                                 int rows = 25, int cols = 80) {
  const std::vector<std::string> want = gameRows(caller);
  const auto same = [&] {
    const std::vector<std::string> shown = watcherRows(watcher, rows, cols);
    return std::equal(want.begin(), want.end(), shown.begin());
  };
  if (watcher.waitUntil([&](const std::string&) { return same(); }, kWaitMs)) {
    return ::testing::AssertionSuccess();
  }
  std::string diff;
  const std::vector<std::string> shown = watcherRows(watcher, rows, cols);
  for (std::size_t r = 0; r < want.size(); ++r) {
    if (shown[r] != want[r]) {
      diff += "row " + std::to_string(r + 1) + ": \"" + shown[r] + "\" for \"" + want[r] + "\"\n";
    }
  }
  return ::testing::AssertionFailure() << "the watcher shows another screen:\n" << diff;
}

int exitStatus(PtyDoor& program) {
  const std::optional<int> status = program.waitExit(kWaitMs);
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

class WatchE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("board.txt", "GAP\r\n");
    dir.write("nox.dat", players());
  }
  std::string log() const { return dir.read("nox.log"); }
  TempDir dir;
};

TEST_F(WatchE2E, TheWatcherSeesTheCallersScreenAndStatusLinesTypesForThemAndLetsGo) {
  auto caller = startNode(dir, 1, "Grace Hopper");
  auto watcher = startWatcher(dir, {});
  ASSERT_TRUE(watcherShows(*watcher, "[F10]=Return to BBS")) << watcher->received();
  EXPECT_TRUE(showsTheCallersScreen(*watcher, *caller));
  const std::vector<std::string> watched = watcherRows(*watcher);
  EXPECT_EQ(watched[23].find(" Grace Hopper"), 0u) << watched[23];
  EXPECT_EQ(watched[23].find("NOXMAN Version # 3.0"), 28u) << watched[23];
  EXPECT_EQ(watched[24].find("[F10]=Return to BBS"), 55u) << watched[24];
  EXPECT_NE(noxman("--who").output.find("  yes      \"Grace Hopper\""), std::string::npos)
      << noxman("--who").output;

  // The sysop's Enter answers the caller's pause; both see the next title.
  const std::size_t before = caller->received().size();
  watcher->type("\r");
  ASSERT_TRUE(caller->waitFor("< NOXMAN >", kWaitMs, before)) << caller->received();
  ASSERT_TRUE(caller->waitFor(kPause, kWaitMs, before));
  EXPECT_TRUE(showsTheCallersScreen(*watcher, *caller));

  watcher->type(kCtrlBracket);
  EXPECT_EQ(exitStatus(*watcher), 0);
  EXPECT_NE(watcher->received().find("Detached from the visit on node 1; it goes on."),
            std::string::npos);
  // The visit goes on, unwatched.
  const std::size_t after = caller->received().size();
  caller->type("\r");
  EXPECT_TRUE(caller->waitFor("Champion", kWaitMs, after)) << caller->received().substr(after);
  EXPECT_NE(noxman("--who").output.find("  no       \"Grace Hopper\""), std::string::npos);
  caller->hangUp();
  EXPECT_EQ(exitStatus(*caller), 0);
  for (const char* line : {"attached; 1 watching", "detached; 0 watching"}) {
    EXPECT_NE(log().find(line), std::string::npos) << line << "\n" << log();
  }
  EXPECT_TRUE(fs::is_empty(dir.path() / "nox.who")) << "the socket went with the visit";
}

TEST_F(WatchE2E, F10AtTheWatcherRecallsTheCallerAndSavesNothing) {
  auto caller = startNode(dir, 2, "Grace Hopper");
  ASSERT_TRUE(testing::reachMainMenu(*caller, kWaitMs)) << caller->received();
  auto watcher = startWatcher(dir, {"2"});
  ASSERT_TRUE(watcherShows(*watcher, "4. Exit Game")) << watcher->received();
  watcher->type(kF10);
  EXPECT_TRUE(caller->waitFor("Sysop has requested that you return to ", kWaitMs));
  EXPECT_EQ(exitStatus(*caller), 0);
  EXPECT_EQ(exitStatus(*watcher), 0);
  const std::string& shown = watcher->received();
  EXPECT_NE(shown.find("The visit on node 2 ended: sysop recall (exit reason 10).\r\n"),
            std::string::npos)
      << shown;
  const std::size_t given = shown.rfind("\x1b[?1049l");  // the terminal given back
  ASSERT_NE(given, std::string::npos) << shown;
  const std::string lastScreen = shown.substr(given);
  EXPECT_NE(lastScreen.find("Sysop has requested that you return to Test BBS"), std::string::npos)
      << "the last screen stays on the sysop's terminal";
  EXPECT_EQ(dir.read("nox.dat"), players()) << "nothing saved";
  EXPECT_NE(log().find("pressed F10: the caller goes back to the BBS"), std::string::npos) << log();
  EXPECT_NE(log().find("(sysop recall)"), std::string::npos) << log();
  EXPECT_NE(log().find("score not saved"), std::string::npos) << log();
}

TEST_F(WatchE2E, TwoWatchersSeeTheSameScreenAndBothSeeTheEnd) {
  auto caller = startNode(dir, 3, "Grace Hopper");
  auto small = startWatcher(dir, {"3"});
  auto large = startWatcher(dir, {"3", (dir.path() / "node3.cfg").string()}, 40, 132);
  ASSERT_TRUE(watcherShows(*small, "[F10]=Return to BBS"));
  ASSERT_TRUE(watcherShows(*large, "[F10]=Return to BBS", 40, 132)) << large->received();
  EXPECT_NE(noxman("--who").output.find("  yes, 2   \"Grace Hopper\""), std::string::npos)
      << noxman("--who").output;
  const std::size_t before = caller->received().size();
  caller->type("\r");
  ASSERT_TRUE(caller->waitFor(kPause, kWaitMs, before));
  EXPECT_TRUE(showsTheCallersScreen(*small, *caller));
  EXPECT_TRUE(showsTheCallersScreen(*large, *caller, 40, 132));
  EXPECT_EQ(watcherRows(*small), watcherRows(*large, 40, 132));

  caller->hangUp();
  EXPECT_EQ(exitStatus(*caller), 0);
  for (PtyDoor* w : {small.get(), large.get()}) {
    EXPECT_EQ(exitStatus(*w), 0);
    EXPECT_NE(w->received().find("The visit on node 3 ended: carrier lost (exit reason 8)."),
              std::string::npos)
        << w->received();
  }
  EXPECT_NE(log().find("attached; 2 watching"), std::string::npos) << log();
}

// A watcher that stops reading: the caller plays on at full speed, and the
// screen the watcher gets once it reads again is the screen of the moment.
TEST_F(WatchE2E, AWatcherThatNeverReadsDoesNotHoldTheCaller) {
  auto caller = startNode(dir, 4, "Grace Hopper");
  ASSERT_TRUE(testing::reachMainMenu(*caller, kWaitMs)) << caller->received();
  std::string point;
  for (const auto& entry : fs::directory_iterator(dir.path() / "nox.who")) {
    if (entry.path().extension() == ".watch") point = entry.path().string();
  }
  const int stalled = connectTo(point);
  ASSERT_GE(stalled, 0) << point;
  // Each "5" redraws the menu: far more screens than the socket holds.
  constexpr int kRedraws = 300;
  for (int i = 0; i < kRedraws; ++i) {
    caller->type("5");
    ASSERT_NE(caller->readUntil(std::string(kMenu), kWaitMs).find(kMenu), std::string::npos)
        << "redraw " << i;
  }
  WatchReader in;
  std::vector<WatchMessage> got;
  TextScreen last;
  const auto drain = [&] {
    char buf[65536];
    for (ssize_t n; (n = ::recv(stalled, buf, sizeof buf, MSG_DONTWAIT)) > 0;) {
      in.push(std::string_view(buf, static_cast<std::size_t>(n)));
    }
    while (std::optional<WatchMessage> m = in.next()) got.push_back(std::move(*m));
  };
  drain();
  // Room again: the door finishes the screen it had begun, then sends today's.
  caller->type("5");
  caller->readUntil(std::string(kMenu), kWaitMs);
  testing::waitUntilBlocked(caller->pid());
  drain();
  ASSERT_FALSE(got.empty());
  EXPECT_LT(got.size(), static_cast<std::size_t>(kRedraws)) << "old screens skipped";
  ASSERT_TRUE(loadScreenFrame(got.back().body, last));
  const testing::TerminalScreen seen = callersScreen(*caller);
  for (int r = 1; r <= 23; ++r) {
    std::string row;
    for (const char ch : last.rowTextTrimmed(r)) {
      appendUtf8(row, cp437ToUnicode(static_cast<std::uint8_t>(ch)));
    }
    EXPECT_EQ(row, seen.row(r)) << "row " << r;
  }
  ::close(stalled);
  caller->hangUp();
  EXPECT_EQ(exitStatus(*caller), 0);
}

// Only those who may write the door's files may watch: the socket's mode
// keeps others out, and behind a socket opened to all the door still asks
// the system who is there.
TEST_F(WatchE2E, AnotherUserCannotAttachOneOfTheDoorsGroupCan) {
  const std::string why = testing::whyNoOtherUsers();
  if (!why.empty()) GTEST_SKIP() << why;
  constexpr gid_t kSysops = 4101;
  ASSERT_EQ(::chown(dir.path().c_str(), 0, kSysops), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0775), 0);
  auto caller = startNode(dir, 5, "Grace Hopper");
  std::string point;
  for (const auto& entry : fs::directory_iterator(dir.path() / "nox.who")) {
    if (entry.path().extension() == ".watch") point = entry.path().string();
  }
  struct stat st {};
  ASSERT_EQ(::stat(point.c_str(), &st), 0) << point;
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(st.st_gid, kSysops) << "the door directory's group";

  // 0: what the case expects; 1: connected, 2: no answer, 3: another answer.
  const auto attempt = [&](const testing::Identity& who, bool expectRefusal) {
    return testing::runAs(who, [&] {
      const int fd = connectTo(point);
      if (fd < 0) return errno == EACCES && expectRefusal ? 0 : 1;
      WatchReader in;
      char buf[8192];
      for (int tries = 0; tries < 200 && !in.next(); ++tries) {
        pollfd ready{fd, POLLIN, 0};
        ::poll(&ready, 1, 100);
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0) continue;
        in.push(std::string_view(buf, static_cast<std::size_t>(n)));
        WatchReader peek = in;
        if (std::optional<WatchMessage> m = peek.next()) {
          const bool refused = m->kind == WatchKind::refused;
          return refused == expectRefusal ? 0 : 3;
        }
      }
      return 2;
    });
  };
  const testing::Identity other{4100, 4100, {}};
  EXPECT_EQ(attempt(other, true), 0) << "the socket's mode lets another user in";
  EXPECT_EQ(attempt({4102, 4102, {kSysops}}, false), 0) << "a sysop of the group is kept out";

  ASSERT_EQ(::chmod(point.c_str(), 0666), 0);  // as a careless umask might leave a socket
  EXPECT_EQ(attempt(other, true), 0) << "the door let another user watch";
  EXPECT_NE(log().find("refused a sysop (uid 4100,"), std::string::npos) << log();
  EXPECT_NE(log().find("not the door directory's owner nor in its group"), std::string::npos);
  caller->hangUp();
  EXPECT_EQ(exitStatus(*caller), 0);
}

TEST_F(WatchE2E, NothingToWatchOrSeveralVisitsAreSaidPlainly) {
  const testing::CommandResult none = noxman("--watch");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.output.find("nobody is playing now in "), std::string::npos) << none.output;
  auto first = startNode(dir, 6, "Grace Hopper");
  auto second = startNode(dir, 7, "Alan Turing");
  const testing::CommandResult several = noxman("--watch");
  EXPECT_EQ(several.status, 2);
  EXPECT_EQ(several.output,
            "noxman: 2 visits are running (nodes 6, 7): say which, as noxman --watch N\n");
  EXPECT_EQ(noxman("--watch 8").status, 1);
  first->hangUp();
  second->hangUp();
  EXPECT_EQ(exitStatus(*first), 0);
  EXPECT_EQ(exitStatus(*second), 0);
}

}  // namespace
}  // namespace nox
