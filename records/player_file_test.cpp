// A visit's wait for the lock of nox.dat while another process holds it.
#include "records/player_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "records/records_fixture.h"

namespace nox {
namespace {

class VisitLockTest : public RecordsTest {
 protected:
  VisitLockTest() {
    givenPlayers({});
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    holder = ::fork();
    if (holder == 0) {
      const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
      (void)!::write(ready[1], ::flock(fd, LOCK_EX) == 0 ? "y" : "n", 1);
      ::pause();
      ::_exit(0);
    }
    char answer = 0;
    EXPECT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~VisitLockTest() override {
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
  }
  pid_t holder = -1;
};

// After the hang-up the door waits the grace once: a second wait in the same
// run (the save after a failure) gives up at once.
TEST_F(VisitLockTest, AfterAHangUpTheGraceIsOneForTheWholeRun) {
  callerHasGone = true;
  const std::int64_t start = clock.nowMs;
  DoorFailure failure(0);
  try {
    r.save();
  } catch (const DoorFailure& f) {
    failure = f;
  }
  EXPECT_EQ(failure.errorNumber, kDeviceTimeout);
  EXPECT_EQ(failure.path, r.file.path());
  EXPECT_EQ(failure.systemText, "held by process " + std::to_string(holder) + " (" +
                                    ::program_invocation_short_name +
                                    ") 2 s after the caller hung up; score not saved");
  EXPECT_GE(clock.nowMs - start, kLockGraceMs);
  EXPECT_LE(clock.nowMs - start, kLockGraceMs + 40);
  const std::int64_t second = clock.nowMs;
  EXPECT_EQ(failureOf([&] { r.load(); }), kDeviceTimeout);
  EXPECT_EQ(clock.nowMs, second);
  EXPECT_EQ(fileBytes(), playerFileText({{"CHAMP ONE", "03-01-1990", " 5250"}})) << "not saved";
}

// With the caller on the line the wait goes on and is told once it is long.
TEST_F(VisitLockTest, ACallerOnTheLineWaitsAndTheSysopIsTold) {
  std::vector<std::string> told;
  tellSysop = [&](const std::string& line) {
    told.push_back(line);
    if (told.size() == 1) {
      ::kill(holder, SIGKILL);
      ::waitpid(holder, nullptr, 0);
    }
  };
  r.userName = "ANN";
  EXPECT_EQ(r.admit(), Admission::created);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[0].starts_with(r.file.path() + ": waiting 3 s for the lock, held by process "))
      << told[0];
  EXPECT_EQ(told[1], r.file.path() + ": got the lock after 3 s");
  EXPECT_NE(fileBytes().find("\"ANN\""), std::string::npos) << "admitted once the lock was had";
}

}  // namespace
}  // namespace nox
