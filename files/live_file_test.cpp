// Files that stand for running processes: listed while their holder lives,
// gone once it ends or is killed, never followed through a link.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/live_file.h"
#include "tests/support/failure_of.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::failureOf;
using testing::TempDir;

// No wait: a lock another holds is not had.
LiveDirectory at(const std::string& dir, bool create) {
  static testing::FakeClock clock;
  return LiveDirectory(dir, create, patientWait(clock, 0));
}

std::vector<std::string> contentsIn(const std::string& dir) {
  const LiveDirectory live = at(dir, false);
  EXPECT_TRUE(!live.exists() || live.held());
  std::vector<std::string> contents;
  for (const LiveEntry& entry : live.liveFiles()) contents.push_back(entry.contents);
  std::sort(contents.begin(), contents.end());
  return contents;
}

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LiveFile, ListedWhileHeldAndGoneWithItsHolder) {
  TempDir dir;
  std::optional<LiveFile> first;
  std::optional<LiveFile> second;
  {
    const LiveDirectory live = at("who", true);
    ASSERT_TRUE(live.held());
    first.emplace(live.enter("77", "node 1\n"));
    second.emplace(live.enter("77", "node 2\n"));
  }
  EXPECT_NE(first->name(), second->name());
  EXPECT_EQ(contentsIn("who"), (std::vector<std::string>{"node 1\n", "node 2\n"}));
  first.reset();
  EXPECT_EQ(contentsIn("who"), std::vector<std::string>{"node 2\n"});
  EXPECT_EQ(namesIn("who"), std::vector<std::string>{second->name()});
  second.reset();
  EXPECT_TRUE(contentsIn("who").empty());
  EXPECT_TRUE(namesIn("who").empty());
}

// A kill -9 runs no destructor: the file stays, but its lock does not.
TEST(LiveFile, AKilledHoldersFileIsNotListedAndIsRemoved) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    try {
      std::optional<LiveFile> mine;
      {
        SystemClock clock;
        const LiveDirectory live("who", true, patientWait(clock, 5000));
        mine.emplace(live.enter("child", "alive\n"));
      }
      (void)::write(ready[1], "x", 1);
      for (;;) ::pause();
    } catch (...) {
      ::_exit(1);
    }
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child never entered its file";
  ::close(ready[0]);
  EXPECT_EQ(contentsIn("who"), std::vector<std::string>{"alive\n"});

  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(namesIn("who"), std::vector<std::string>{"child"}) << "nothing cleaned up after it";
  EXPECT_TRUE(contentsIn("who").empty());
  EXPECT_TRUE(namesIn("who").empty());
}

TEST(LiveFile, WhatNobodyHoldsIsNeverListed) {
  TempDir dir;
  fs::create_directory("who");
  dir.write("who/left", "dead\n");
  dir.write("target", "not a record\n");
  fs::create_symlink("../target", "who/link");
  fs::create_directory("who/sub");
  EXPECT_TRUE(contentsIn("who").empty());
  // The unheld file is taken away; what is not a file stays as it was.
  EXPECT_EQ(namesIn("who"), (std::vector<std::string>{"link", "sub"}));
  EXPECT_EQ(dir.read("target"), "not a record\n");
}

TEST(LiveFile, AMissingDirectoryIsMadeOnlyWhenAskedFor) {
  TempDir dir;
  {
    const LiveDirectory look = at("who", false);
    EXPECT_FALSE(look.exists());
    EXPECT_TRUE(look.liveFiles().empty());
  }
  EXPECT_FALSE(fs::exists("who"));
  const LiveDirectory make = at("who", true);
  EXPECT_TRUE(make.exists());
  EXPECT_TRUE(make.held());
  EXPECT_TRUE(fs::is_directory("who"));
}

TEST(LiveFile, ALinkAtTheDirectoryIsRefusedAndNothingLandsBehindIt) {
  TempDir dir;
  fs::create_directory("elsewhere");
  fs::create_directory_symlink("elsewhere", "who");
  for (const bool create : {false, true}) {
    EXPECT_NE(failureOf([&] { at("who", create); }), 0) << create;
  }
  EXPECT_TRUE(fs::is_empty("elsewhere"));
}

TEST(LiveFile, RewrittenContentsAreWhatTheNextLookReadsAndTheHoldStays) {
  TempDir dir;
  std::optional<LiveFile> mine;
  mine.emplace(at("who", true).enter("5", "watchers 0\n"));
  for (const std::string now : {"watchers 1\n", "watchers 10\n", "gone\n"}) {
    EXPECT_TRUE(mine->rewrite(now)) << now;
    EXPECT_EQ(mine->contents(), now);
    EXPECT_EQ(contentsIn("who"), std::vector<std::string>{now}) << "still held, and whole";
  }
}

// A companion (a socket beside the record, say) is its holder's to make and
// remove; a look removes it only once the holder is gone.
TEST(LiveFile, ACompanionGoesOnlyWhenItsFileIsDeadOrMissing) {
  TempDir dir;
  testing::FakeClock clock;
  std::optional<LiveFile> alive;
  alive.emplace(LiveDirectory("who", true, patientWait(clock, 0), ".sock").enter("1", "x\n"));
  dir.write("who/1.sock", "");
  dir.write("who/2", "a killed holder's\n");
  dir.write("who/2.sock", "");
  dir.write("who/3.sock", "");  // its file already gone
  {
    const LiveDirectory look("who", false, patientWait(clock, 0), ".sock");
    EXPECT_EQ(look.liveFiles().size(), 1u);
  }
  EXPECT_EQ(namesIn("who"), (std::vector<std::string>{"1", "1.sock"}));
  alive.reset();  // its holder ended without removing the companion
  {
    const LiveDirectory look("who", false, patientWait(clock, 0), ".sock");
    EXPECT_TRUE(look.liveFiles().empty());
  }
  EXPECT_TRUE(namesIn("who").empty());
}

// Looking and entering wait for each other: one look-and-enter at a time.
TEST(LiveFile, TheDirectoryLockIsHeldByOneAtATime) {
  TempDir dir;
  testing::FakeClock clock;
  std::optional<LiveDirectory> first;
  first.emplace("who", true, patientWait(clock, 0));
  ASSERT_TRUE(first->held());
  const LiveDirectory second = at("who", true);
  EXPECT_TRUE(second.exists());
  EXPECT_FALSE(second.held());
  first.reset();
  const LiveDirectory third = at("who", false);
  EXPECT_TRUE(third.held());
}

}  // namespace
}  // namespace nox
