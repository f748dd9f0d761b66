// A visit's wait for the lock of nox.dat while another process holds it.
#include "records/player_file.h"

#include "records/records_fixture.h"
#include "tests/support/lock_holder.h"

namespace nox {
namespace {

class VisitLockTest : public RecordsTest {
 protected:
  VisitLockTest() { givenPlayers({}); }
  testing::LockHolder holding{LockUse::write, dir.path().string()};
  const pid_t holder = holding.pid();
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
      holding.letGo();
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
