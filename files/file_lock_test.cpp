// The lock of the door directory held by another process: readers share
// it, a writer has it alone, and a wait ends when it was told to.
#include "files/file_lock.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fakes.h"
#include "tests/support/lock_holder.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

using Holder = testing::LockHolder;

class FileLockTest : public ::testing::Test {
 protected:
  FileLockTest() { dir.write("nox.dat", "x"); }
  testing::TempDir dir;
  testing::FakeClock clock;
};

TEST_F(FileLockTest, ReadersShareAWriterIsAlone) {
  struct Case {
    LockUse other;
    LockUse wanted;
    bool had;
  };
  const Case cases[] = {
      {LockUse::read, LockUse::read, true},
      {LockUse::read, LockUse::write, false},
      {LockUse::write, LockUse::read, false},
      {LockUse::write, LockUse::write, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "held for " << (c.other == LockUse::read ? "read" : "write") << ", wanted for "
                 << (c.wanted == LockUse::read ? "read" : "write"));
    Holder other(c.other);
    const FileLock lock("nox.dat", c.wanted, patientWait(clock, 50));
    EXPECT_EQ(lock.held(), c.had);
    EXPECT_EQ(lockHolders("nox.dat"), "process " + std::to_string(other.pid()) + " (" +
                                          ::program_invocation_short_name + ")");
  }
  EXPECT_EQ(lockHolders("nox.dat"), "a process this door cannot see");
}

// While the caller is on, the wait goes on, told once it is long; after the
// hang-up it lasts the grace and no more.
TEST_F(FileLockTest, AWaitEndsTheGraceAfterTheCallerHasGone) {
  Holder stuck(LockUse::write);
  const std::int64_t start = clock.nowMs;
  std::vector<std::string> told;
  std::int64_t goneAt = -1;
  const auto giveUpAt = [&] {
    if (goneAt < 0 && clock.nowMs - start >= 10'000) goneAt = clock.nowMs;
    return goneAt < 0 ? kWaitOn : goneAt + 2000;
  };
  const LockWait wait{clock, giveUpAt, 3000,
                      [&](const std::string& line) { told.push_back(line); }};
  const FileLock lock("nox.dat", LockUse::read, wait);
  EXPECT_FALSE(lock.held());
  EXPECT_GE(clock.nowMs - start, 12'000);
  EXPECT_LE(clock.nowMs - start, 12'040);
  EXPECT_EQ(told, std::vector<std::string>{(std::filesystem::current_path() / "nox.dat").string() +
                                           ": waiting 3 s for the lock, held by process " +
                                           std::to_string(stuck.pid()) + " (" +
                                           ::program_invocation_short_name + ")"});
}

TEST_F(FileLockTest, AWaitThatGetsTheLockSaysHowLongItTook) {
  Holder slow(LockUse::write);
  const std::int64_t start = clock.nowMs;
  std::vector<std::string> told;
  const LockWait wait{clock, [] { return kWaitOn; }, 3000,
                      [&](const std::string& line) {
                        told.push_back(line);
                        slow.letGo();
                      }};
  const FileLock lock("nox.dat", LockUse::write, wait);
  EXPECT_TRUE(lock.held());
  EXPECT_LT(clock.nowMs - start, 3100);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1],
            (std::filesystem::current_path() / "nox.dat").string() + ": got the lock after 3 s");
}

TEST_F(FileLockTest, AWaitPastItsEndStillTriesOnce) {
  const LockWait over{clock, [&] { return clock.nowMs - 1; }, 0, nullptr};
  EXPECT_TRUE(FileLock("nox.dat", LockUse::write, over).held());
  Holder stuck(LockUse::read);
  const std::int64_t start = clock.nowMs;
  EXPECT_FALSE(FileLock("nox.dat", LockUse::write, over).held());
  EXPECT_EQ(clock.nowMs, start) << "no wait at all";
  EXPECT_FALSE(FileLock("nox.dat", LockUse::write, patientWait(clock, 2000)).held());
  EXPECT_GE(clock.nowMs - start, 2000);
  EXPECT_LE(clock.nowMs - start, 2040);
}

// /proc/locks read while other processes lock and unlock: a holder's line
// may be missing from a pass or stand in it twice.
TEST(HoldersInPasses, EveryHolderAnyPassNamesOnce) {
  const dev_t device = makedev(0xfd, 0x01);
  const ino_t inode = 4567;
  const auto held = [](long pid, const char* where) {
    return "1: FLOCK  ADVISORY  WRITE " + std::to_string(pid) + " " + where + " 0 EOF\n";
  };
  struct Case {
    const char* what;
    std::vector<std::string> passes;
    std::vector<long> holders;
  };
  const Case cases[] = {
      {"missing from the first pass", {"", held(123, "fd:01:4567")}, {123}},
      {"missing from many passes in a row",
       {"", "", "", "", "", "", "", "", "", "", held(123, "fd:01:4567")},
       {123}},
      {"twice in one pass, again in the next",
       {held(123, "fd:01:4567") + held(123, "fd:01:4567"), held(123, "fd:01:4567")},
       {123}},
      {"two holders, each in a pass of its own",
       {held(456, "fd:01:4567"), held(123, "fd:01:4567") + held(456, "fd:01:4567")},
       {456, 123}},
      {"a waiter holds nothing",
       {"2: -> FLOCK  ADVISORY  WRITE 789 fd:01:4567 0 EOF\n" + held(123, "fd:01:4567")},
       {123}},
      {"another inode, another device", {held(123, "fd:01:4568") + held(124, "fe:01:4567")}, {}},
      {"this process", {held(::getpid(), "fd:01:4567")}, {}},
      {"lines cut short or not of a lock", {"1: FLOCK  ADVISORY  WRITE 123\n\nnone\n"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Past its script, the last pass again: a holder keeps its lock.
    std::size_t next = 0;
    const auto nextPass = [&] { return c.passes[std::min(next++, c.passes.size() - 1)]; };
    EXPECT_EQ(holdersInPasses(nextPass, device, inode), c.holders);
  }
}

}  // namespace
}  // namespace nox
