// The door's side of the watch over a real socket: what watchers are sent,
// what they may send, and that none of them can hold the door.
#include "door/watched_console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::FakeClock;
using testing::FakeConsole;
using testing::TempDir;

constexpr const char* kPoint = "who/7.watch";

// A watcher as the test plays it: every read takes what is there, never waits.
class Watcher {
 public:
  Watcher() : fd_(connectTo(kPoint)) {}
  ~Watcher() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool connected() const { return fd_ >= 0; }
  bool readable() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
  }
  void say(WatchKind kind, std::string_view body = {}) {
    const std::string message = watchMessage(kind, body);
    ASSERT_EQ(::send(fd_, message.data(), message.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(message.size()));
  }
  void sayRaw(std::string_view bytes) {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // The messages that have arrived since the last call.
  std::vector<WatchMessage> heard() {
    char buf[65536];
    for (ssize_t n; (n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT)) != 0;) {
      if (n < 0) break;
      in_.push(std::string_view(buf, static_cast<std::size_t>(n)));
    }
    std::vector<WatchMessage> got;
    while (std::optional<WatchMessage> m = in_.next()) got.push_back(std::move(*m));
    EXPECT_FALSE(in_.broken());
    return got;
  }
  // The door has closed its end and nothing more waits.
  bool letGo() {
    char byte;
    return ::recv(fd_, &byte, 1, MSG_DONTWAIT) == 0;
  }
  void leave() {
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  WatchReader in_;
};

class WatchedConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory("who"); }
  void serve() {
    console.serve(kPoint, {[this](const std::string& line) {
                             told.push_back(line);
                             if (onTold) onTold();
                           },
                           [this](int n) { counts.push_back(n); }});
    console.present();
  }
  // The door is about to wait, and waits: it looks at the watchers after.
  void waits() {
    console.present();
    clock.waitForInput({}, 1);
  }
  // A watcher the door has taken in at its next pass.
  std::unique_ptr<Watcher> attach() {
    auto w = std::make_unique<Watcher>();
    EXPECT_TRUE(w->connected());
    waits();
    console.readKey();
    return w;
  }
  // One pass of the door: it draws, then is about to wait.
  void drawAndWait(std::string_view text) {
    console.screen().write(text);
    console.present();
  }
  std::string screenNow() { return screenFrame(console.screen()); }
  bool toldOf(std::string_view text) const {
    for (const std::string& line : told) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  TempDir dir;
  FakeConsole inner;
  FakeClock clock;
  WatchedConsole console{inner, clock};
  std::vector<std::string> told;
  std::function<void()> onTold;
  std::vector<int> counts;
};

TEST_F(WatchedConsoleTest, UnservedItIsTheConsoleItWasGiven) {
  inner.pressKeys("a");
  console.present();
  EXPECT_EQ(console.waitFd(), inner.waitFd());
  EXPECT_EQ(console.readKey(), "a");
  EXPECT_EQ(&console.screen(), &inner.screen());
  EXPECT_TRUE(fs::is_empty("who"));

  inner.attached = true;  // a terminal shows the screen: nobody needs to watch
  serve();
  EXPECT_TRUE(fs::is_empty("who"));
  EXPECT_EQ(console.waitFd(), inner.waitFd());
}

TEST_F(WatchedConsoleTest, TheSocketComesAtTheFirstWaitForOwnerAndGroupAndGoesAtTheEnd) {
  dir.write(kPoint, "left by a door that was killed\n");
  console.serve(kPoint, {});
  EXPECT_TRUE(fs::is_regular_file(kPoint)) << "nothing is made before the first wait";
  console.present();
  struct stat st {};
  ASSERT_EQ(::lstat(kPoint, &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_GE(console.waitFd(), 0);
  console.finish("quit (exit reason 4)");
  EXPECT_FALSE(fs::exists(fs::symlink_status(kPoint)));
  EXPECT_EQ(console.waitFd(), inner.waitFd());
}

TEST_F(WatchedConsoleTest, OnlyItsOwnSocketIsRemoved) {
  serve();
  fs::remove(kPoint);
  dir.write(kPoint, "another's\n");
  console.finish("quit (exit reason 4)");
  EXPECT_EQ(dir.read(kPoint), "another's\n");
}

TEST_F(WatchedConsoleTest, AWatcherSeesEachChangedScreenOnceThenHowTheVisitEnded) {
  drawAndWait("title");
  serve();
  auto w = attach();
  EXPECT_TRUE(toldOf("attached; 1 watching")) << told.front();
  console.present();
  std::vector<WatchMessage> got = w->heard();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, WatchKind::screen);
  EXPECT_EQ(got[0].body, screenNow());

  console.present();
  EXPECT_TRUE(w->heard().empty()) << "the same screen is not sent again";
  drawAndWait(" menu");
  got = w->heard();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].body, screenNow());

  console.screen().write(" bye");
  console.finish("quit (exit reason 4)");
  got = w->heard();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].body, screenNow()) << "the last screen";
  EXPECT_EQ(got[1].kind, WatchKind::ended);
  EXPECT_EQ(got[1].body, "quit (exit reason 4)");
  EXPECT_TRUE(w->letGo());
  EXPECT_TRUE(toldOf("saw the visit end; 0 watching"));
  EXPECT_EQ(counts, (std::vector<int>{1, 0}));
}

TEST_F(WatchedConsoleTest, AWatchersKeysAreLocalKeysAndItsF10TheSysops) {
  serve();
  auto w = attach();
  inner.pressKeys("a");
  w->say(WatchKind::key, "y");
  w->say(WatchKind::key, std::string("\0H", 2));
  w->say(WatchKind::recall);
  waits();
  EXPECT_TRUE(console.takeSysopEvent());
  EXPECT_TRUE(toldOf("pressed F10: the caller goes back to the BBS"));
  EXPECT_FALSE(console.takeSysopEvent());
  EXPECT_EQ(console.readKey(), "a") << "the console's own key first";
  EXPECT_EQ(console.readKey(), "y");
  EXPECT_EQ(console.readKey(), std::string("\0H", 2));
  EXPECT_EQ(console.readKey(), "");
}

TEST_F(WatchedConsoleTest, AWatcherThatSaysAnythingElseIsLetGo) {
  const std::vector<std::string> sayings = {
      "GET / HTTP/1.0\r\n\r\n", watchMessage(WatchKind::key, ""),
      watchMessage(WatchKind::key, "two"), watchMessage(WatchKind::screen, "x"),
      watchMessage(WatchKind::recall, "now")};
  serve();
  for (const std::string& saying : sayings) {
    told.clear();
    auto w = attach();
    w->sayRaw(saying);
    waits();
    EXPECT_EQ(console.readKey(), "");
    EXPECT_FALSE(console.takeSysopEvent());
    EXPECT_TRUE(toldOf("let go: it spoke no watch protocol; 0 watching")) << saying;
    w->heard();
    EXPECT_TRUE(w->letGo());
  }
}

TEST_F(WatchedConsoleTest, ALeavingWatcherIsToldInTheLogAndTheCount) {
  serve();
  auto first = attach();
  auto second = attach();
  EXPECT_EQ(console.watchers(), 2);
  first->leave();
  waits();
  console.readKey();
  EXPECT_EQ(console.watchers(), 1);
  EXPECT_TRUE(toldOf("detached; 1 watching"));
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
}

TEST_F(WatchedConsoleTest, NoMoreWatchersThanTheLimit) {
  serve();
  std::vector<std::unique_ptr<Watcher>> in;
  for (int i = 0; i < kMostWatchers; ++i) in.push_back(attach());
  EXPECT_EQ(console.watchers(), kMostWatchers);
  // The refused sysop's first look at the log already finds why.
  auto late = std::make_unique<Watcher>();
  bool refusalReadBeforeTold = false;
  onTold = [&] { refusalReadBeforeTold = refusalReadBeforeTold || late->readable(); };
  waits();
  console.readKey();
  EXPECT_FALSE(refusalReadBeforeTold);
  EXPECT_EQ(console.watchers(), kMostWatchers);
  const std::vector<WatchMessage> got = late->heard();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, WatchKind::refused);
  EXPECT_EQ(got[0].body, "8 sysops watch this visit already");
  EXPECT_TRUE(late->letGo());
  EXPECT_TRUE(toldOf("refused "));
}

// It never reads: the door goes on drawing, never blocked, and once the
// watcher reads again the screen it gets last is the screen of the moment.
TEST_F(WatchedConsoleTest, AWatcherThatStopsReadingIsSkippedAheadNeverWaitedFor) {
  serve();
  auto stalled = attach();
  constexpr int kScreens = 400;  // far more than the socket holds
  for (int i = 0; i < kScreens; ++i) drawAndWait(std::to_string(i) + " ");
  std::vector<WatchMessage> got = stalled->heard();
  console.present();  // room again: the screen half sent goes, then today's
  for (WatchMessage& m : stalled->heard()) got.push_back(std::move(m));
  console.present();
  for (WatchMessage& m : stalled->heard()) got.push_back(std::move(m));
  ASSERT_FALSE(got.empty());
  EXPECT_LT(got.size(), static_cast<std::size_t>(kScreens)) << "old screens were skipped";
  EXPECT_EQ(got.back().body, screenNow());
  EXPECT_EQ(console.watchers(), 1);
}

}  // namespace
}  // namespace nox
