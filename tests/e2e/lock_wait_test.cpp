// The real door waiting for the lock of nox.dat while a stopped process
// holds it: a caller who hangs up (or a SIGHUP or SIGTERM) ends the wait in
// a bounded time, told in nox.log with the holder; a caller still on the
// line waits on, and a long wait is told too.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/process_wait.h"
#include "tests/support/pty_door.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

using testing::PtyDoor;
using testing::TempDir;

// The bound is the BBS's own: it sends SIGKILL 5 s after SIGTERM, and the
// door's 2 s grace has to end and log before that on any machine.
constexpr int kEndBoundMs = 4500;
constexpr int kWaitMs = 15'000;

// A process that takes the lock of the working directory and stops itself,
// as a node stopped by a debugger would hold it.
class StoppedHolder {
 public:
  StoppedHolder() {
    pid_ = ::fork();
    if (pid_ == 0) {
      // Nothing of the test's kept open: a caller's line held here would
      // never hang up.
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
      if (::flock(fd, LOCK_EX) != 0) ::_exit(1);
      ::raise(SIGSTOP);
      ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid_, &status, WUNTRACED), pid_);
    EXPECT_TRUE(WIFSTOPPED(status));
  }
  ~StoppedHolder() { letGo(); }
  StoppedHolder(const StoppedHolder&) = delete;
  StoppedHolder& operator=(const StoppedHolder&) = delete;
  pid_t pid() const { return pid_; }
  void letGo() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

std::string ownName() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// Until the door sleeps between its tries for the lock of dir.
bool waitsForTheLock(pid_t pid, const TempDir& dir) {
  const std::filesystem::path locked = std::filesystem::canonical(dir.path());
  for (int i = 0; i < kWaitMs / 5; ++i) {
    if (testing::pausesForTheLockOf(pid, locked)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool logHas(const TempDir& dir, const std::string& text) {
  for (int i = 0; i < kWaitMs / 20; ++i) {
    if (dir.read("nox.log").find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

enum class Where { startUp, save };
enum class How { hangUp, sighup, sigterm };

struct Case {
  const char* what;
  Where where;
  How how;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

class LockWait : public ::testing::TestWithParam<Case> {
 protected:
  LockWait() { testing::writeGapDoor(dir, "Ada Lovelace", 60, NOX_SOURCE_DIR "/data/nox.dat"); }
  std::unique_ptr<PtyDoor> start() {
    return std::make_unique<PtyDoor>(
        dir.path(),
        testing::PtyDoorOptions{NOXMAN_BINARY, {"Nox.cfg"}, {}, true, testing::LineSetUp::raw});
  }
  TempDir dir;
};

TEST_P(LockWait, AHangUpEndsTheWaitAndTellsWhoHeldIt) {
  const Case& c = GetParam();
  std::unique_ptr<PtyDoor> door;
  std::optional<StoppedHolder> holder;
  if (c.where == Where::startUp) {
    holder.emplace();
    door = start();
  } else {
    door = start();
    ASSERT_TRUE(testing::reachMainMenu(*door)) << door->received();
    holder.emplace();
  }
  const std::string before = dir.read("nox.dat");
  if (c.where == Where::save) door->type("4");  // quits: the save waits
  ASSERT_TRUE(waitsForTheLock(door->pid(), dir)) << door->received();
  const auto at = std::chrono::steady_clock::now();
  if (c.how == How::hangUp) door->hangUp();
  if (c.how == How::sighup) ::kill(door->pid(), SIGHUP);
  if (c.how == How::sigterm) ::kill(door->pid(), SIGTERM);
  const std::optional<int> status = door->waitExit(kWaitMs);
  const auto tookMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - at)
          .count();
  ASSERT_TRUE(status.has_value()) << "still waiting; nox.log:\n" << dir.read("nox.log");
  EXPECT_LT(tookMs, kEndBoundMs);
  std::cout << "ended " << tookMs << " ms after it\n";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
  const std::string log = dir.read("nox.log");
  EXPECT_NE(log.find("failure: error 24 (device timeout): wait for the lock \"" +
                     (dir.path() / "nox.dat").string() +
                     "\": held by "
                     "process " +
                     std::to_string(holder->pid()) + " (" + ownName() +
                     ") 2 s after the caller hung up; score not saved"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("score not saved\r\n"), std::string::npos) << log;
  EXPECT_EQ(dir.read("nox.dat"), before);
}

INSTANTIATE_TEST_SUITE_P(Doors, LockWait,
                         ::testing::Values(Case{"StartUpHangUp", Where::startUp, How::hangUp},
                                           Case{"StartUpSigterm", Where::startUp, How::sigterm},
                                           Case{"SaveHangUp", Where::save, How::hangUp},
                                           Case{"SaveSighup", Where::save, How::sighup},
                                           Case{"SaveSigterm", Where::save, How::sigterm}),
                         [](const ::testing::TestParamInfo<Case>& test) {
                           return std::string(test.param.what);
                         });

// With the caller on the line the door waits as long as it takes; the sysop
// reads in nox.log that it waits, for whom, and when it got the lock.
TEST(LockWaitWithTheCallerOn, ALongWaitIsToldAndTheSaveLands) {
  TempDir dir;
  testing::writeGapDoor(dir, "Ada Lovelace", 60, NOX_SOURCE_DIR "/data/nox.dat");
  PtyDoor door(dir.path(), {NOXMAN_BINARY, {"Nox.cfg"}, {}, true, testing::LineSetUp::raw});
  ASSERT_TRUE(testing::reachMainMenu(door)) << door.received();
  StoppedHolder holder;
  door.type("4");
  // Told once 3 s have passed; a door kept off the processor tells later,
  // with the seconds it waited.
  const std::string held =
      " s for the lock, held by process " + std::to_string(holder.pid()) + " (" + ownName() + ")";
  ASSERT_TRUE(logHas(dir, held)) << dir.read("nox.log");
  const std::string log = dir.read("nox.log");
  const std::string waiting = "nox.dat: waiting ";
  const std::size_t told = log.rfind(waiting, log.find(held));
  ASSERT_NE(told, std::string::npos) << log;
  EXPECT_GE(std::stoi(log.substr(told + waiting.size())), 3) << log;
  EXPECT_EQ(log.find_first_not_of("0123456789", told + waiting.size()), log.find(held)) << log;
  holder.letGo();
  const std::optional<int> status = door.waitExit(kWaitMs);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(logHas(dir, "nox.dat: got the lock after ")) << dir.read("nox.log");
  EXPECT_NE(dir.read("nox.log").find(
                "visit end: reason 4 (quit), status 0, 0 minutes played, score saved"),
            std::string::npos)
      << dir.read("nox.log");
}

}  // namespace
}  // namespace nox
