// A whole visit watched through its socket, and what --watch answers when
// there is nothing, or not one thing, to watch.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "door/options.h"
#include "door/presence.h"
#include "door/run.h"
#include "door/watch_command.h"
#include "door/watch_protocol.h"
#include "door/watch_socket.h"
#include "tests/support/door_fixture.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::DoorFixture;
using testing::TempDir;

std::string fileEndingIn(const std::string& dir, std::string_view suffix, bool with) {
  if (!fs::exists(dir)) return {};
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    if (name.ends_with(suffix) == with) return entry.path().string();
  }
  return {};
}

// The sysop attaches at the first wait for a key, presses Enter at the
// next, F10 at the one after: the visit ends as a recall, and the watcher
// has seen it all.
TEST(WatchedVisit, TheWatchersKeysPlayItsF10RecallsAndItSeesTheEnd) {
  TempDir dir;
  testing::writeCaveDoor(dir, "45");
  DoorFixture f;
  int fd = -1;
  int step = 0;
  std::string record;  // the visit's record as the watcher's second step found it
  f.clock.onWait = [&](const WaitFor& what, std::int64_t) {
    if (what.readable.empty()) return;
    const auto say = [&](const std::string& message) {
      ASSERT_EQ(::send(fd, message.data(), message.size(), MSG_NOSIGNAL),
                static_cast<ssize_t>(message.size()));
    };
    if (step == 0) {
      const std::string point = fileEndingIn(kPresenceDirName, kWatchPointSuffix, true);
      ASSERT_FALSE(point.empty()) << "no watch point at the first wait";
      fd = connectTo(point);
      ASSERT_GE(fd, 0);
    } else if (step == 1) {
      record = testing::bytesOf(fileEndingIn(kPresenceDirName, kWatchPointSuffix, false));
      say(watchMessage(WatchKind::key, "\r"));
    } else if (step == 2) {
      say(watchMessage(WatchKind::recall));
    }
    ++step;
  };
  EXPECT_EQ(runDoor(f.door, "nox.cfg"), statusVisitEnded);
  EXPECT_EQ(f.door.session.exitReason, exitSysopRecall);
  EXPECT_NE(f.serial.sent.find("< NOXMAN >"), std::string::npos) << "Enter left the first title";
  EXPECT_NE(record.find("\nwatchers 1\n"), std::string::npos) << record;

  ASSERT_GE(fd, 0);
  WatchReader in;
  char buf[65536];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0;) {
    in.push(std::string_view(buf, static_cast<std::size_t>(n)));
  }
  ::close(fd);
  std::vector<WatchMessage> got;
  while (std::optional<WatchMessage> m = in.next()) got.push_back(std::move(*m));
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got.back().kind, WatchKind::ended);
  EXPECT_EQ(got.back().body, "sysop recall (exit reason 10)");
  const WatchMessage& last = got[got.size() - 2];
  ASSERT_EQ(last.kind, WatchKind::screen);
  EXPECT_EQ(last.body, screenFrame(f.console.screen())) << "the last screen, as the console has it";

  EXPECT_TRUE(fs::is_empty(kPresenceDirName)) << "record and socket gone";
  const std::string log = dir.read("nox.log");
  for (const char* line : {"attached; 1 watching", "pressed F10: the caller goes back to the BBS",
                           "saw the visit end; 0 watching"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

// A caller logged on at the BBS's console has the screen before them.
TEST(WatchedVisit, NoWatchPointWhereATerminalShowsTheScreen) {
  TempDir dir;
  testing::writeCaveDoor(dir, "45", "COM0:");
  DoorFixture f;
  bool offered = false;
  f.clock.onWait = [&](const WaitFor&, std::int64_t) {
    offered = offered || !fileEndingIn(kPresenceDirName, kWatchPointSuffix, true).empty();
  };
  EXPECT_EQ(runDoor(f.door, "nox.cfg"), statusVisitEnded);
  EXPECT_TRUE(f.console.attached);
  EXPECT_FALSE(offered);
}

class WatchCommandTest : public ::testing::Test {
 protected:
  struct Ran {
    int status;
    std::string out, err;
  };
  Ran run(std::vector<std::string> words) {
    std::ostringstream out, err;
    testing::FakeClock clock;
    const int status = watchVisit(MaintenanceCall{std::move(words), out, err, clock});
    return {status, out.str(), err.str()};
  }
  void playing(const std::string& records, const std::string& node, long pid) {
    testing::FakeClock clock;
    held.push_back(Presence(true, patientWait(clock, 0), records)
                       .enter({node, "Ada", 30, 0, "12-20-2026 21:30:05", pid}));
  }
  TempDir dir;
  std::vector<LiveFile> held;
};

TEST_F(WatchCommandTest, NothingToWatchOrNotOneThingSaysSo) {
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string err;
  };
  const std::string here = fs::current_path().string();
  const Case alone[] = {
      {{}, 1, "noxman: nobody is playing now in " + here + "; there is nothing to watch\n"},
      {{"3"}, 1, "noxman: nobody is playing now in " + here + "; there is nothing to watch\n"},
      {{"3", "gone/Nox.cfg"}, 1, "noxman: no configuration at \"gone/Nox.cfg\"\n"},
      {{"3", "Nox.cfg", "more"}, kUsageStatus, "noxman: usage: noxman --watch [N] [CFG]\n"},
  };
  for (const Case& c : alone) {
    const Ran r = run(c.words);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  playing(kPresenceDirName, "1", 101);
  playing(kPresenceDirName, "", 202);
  const Case several[] = {
      {{},
       kUsageStatus,
       "noxman: 2 visits are running (nodes 1, process 202): say which, as noxman --watch N\n"},
      {{"7"}, 1, "noxman: no visit is running on node 7 (running: nodes 1, process 202)\n"},
  };
  for (const Case& c : several) {
    const Ran r = run(c.words);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
}

// CFG names the door directory: the visits are looked for there. What
// follows depends on the test's own terminal; either way it is about that
// visit, and it cannot be watched from here.
TEST_F(WatchCommandTest, TheConfigurationsDirectoryIsTheDoorDirectory) {
  fs::create_directory("board");
  dir.write("board/Nox.cfg", "");
  playing("board/nox.who", "3", 303);
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"board/Nox.cfg"}, std::vector<std::string>{"3", "board/Nox.cfg"},
        std::vector<std::string>{"303", "board/Nox.cfg"}}) {
    const Ran r = run(words);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the visit on node 3"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace nox
