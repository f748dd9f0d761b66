// The real door stopped with SIGKILL before each step of its save, renamed
// or in place, growing or shrinking the files: every stop leaves nox.dat and
// both bulletins reading as their old text or their new one, and the next
// door reads nox.dat without a repair.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "records/player_file.h"
#include "tests/support/failure_of.h"
#include "tests/support/fakes.h"
#include "tests/support/other_user.h"
#include "tests/support/process_wait.h"
#include "tests/support/pty_door.h"
#include "tests/support/run_command.h"
#include "tests/support/syscall_stop.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::Identity;
using testing::shellQuoted;
using testing::TempDir;

constexpr uid_t kBbsUser = 4100;
constexpr gid_t kBbsGroup = 4100;
// The door runs as a user of its own in the BBS's group.
const Identity kDoor{4200, 4200, {kBbsGroup}};

const char* const kSavedFiles[] = {"nox.dat", "color.scr", "mono.bbs"};

std::string record(const std::string& name, const std::string& date, const std::string& score) {
  return "\"" + name + "\",\"" + date + "\",\"" + score + "\"\r\n";
}

// What a reader takes of a file: the text before the first Ctrl-Z.
std::string readable(const std::string& bytes) {
  return bytes.substr(0, bytes.find('\x1a'));
}

struct Case {
  const char* what;
  bool inPlace;          // the door may not write its directory
  const char* annsDate;  // the caller's stored date, before the save gives it today's
  std::string bulletin;  // what both bulletins held before
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

// A door directory of a BBS for a caller ANN, who has played before.
class BbsDoor : public ::testing::Test {
 protected:
  void layOut(const Case& c) {
    fs::permissions(dir.path(), fs::perms::all);
    // The build may sit where the door's user cannot reach it.
    fs::copy_file(NOXMAN_BINARY, program);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(door);
    const uid_t dirOwner = c.inPlace ? kBbsUser : kDoor.uid;
    ASSERT_EQ(::chown(door.c_str(), dirOwner, kBbsGroup), 0);
    ASSERT_EQ(::chmod(door.c_str(), 0755), 0);
    const std::string today = SystemClock().dateText();
    old_["nox.dat"] = record("CHAMP", today, " 5000") + record("BOB", "03-01-1990", " 100") +
                      record("ANN", c.annsDate, " 500") + record("CARL", "03-02-1990", " 900");
    old_["color.scr"] = c.bulletin;
    old_["mono.bbs"] = c.bulletin;
    writeOwned("Nox.cfg",
               "Test BBS\r\nSy\r\nOp\r\nDOOR.SYS\r\ncolor.scr\r\nmono.bbs\r\nNO\r\nN\r\nU\r\n");
    writeOwned("board.txt", "GAP\r\n");
    std::string doorSys;
    for (int line = 1; line <= 25; ++line) {
      doorSys += line == 1 ? "COM0:" : line == 10 ? "ANN" : line == 19 ? "30" : "0";
      doorSys += "\r\n";
    }
    writeOwned("DOOR.SYS", doorSys);
  }

  void writeOwned(const std::string& name, const std::string& bytes) {
    testing::writeBytes(door / name, bytes);
    ASSERT_EQ(::chown((door / name).c_str(), kBbsUser, kBbsGroup), 0);
    ASSERT_EQ(::chmod((door / name).c_str(), 0664), 0);
  }

  void layDownOldFiles() {
    for (const char* name : kSavedFiles) writeOwned(name, old_[name]);
    for (const auto& entry : fs::directory_iterator(door)) {
      if (entry.path().filename().string().find(".tmp") != std::string::npos) fs::remove(entry);
    }
  }

  // A visit told to end at its first screen, which saves; killed at step.
  testing::TracedEnd visit(int step) {
    layDownOldFiles();
    testing::TracedRun run{{program.string(), "Nox.cfg"},
                           door,
                           dir.path() / "out.txt",
                           kDoor,
                           {kSavedFiles[0], kSavedFiles[1], kSavedFiles[2]},
                           step,
                           "nox.dat",
                           0,
                           {}};
    return testing::runTraced(run);
  }

  TempDir dir;
  const fs::path door = dir.path() / "door";
  const fs::path program = dir.path() / "noxman";
  std::map<std::string, std::string> old_;
};

class SaveStops : public BbsDoor, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    if (const std::string why = testing::whyNoOtherUsers(); !why.empty()) GTEST_SKIP() << why;
    layOut(GetParam());
  }
};

TEST_P(SaveStops, EveryStepLeavesTheOldTextOrTheNew) {
  testing::TracedEnd whole;
  try {
    whole = visit(0);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << "cannot trace the door here: " << e.what();
  }
  ASSERT_TRUE(WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 0)
      << whole.status << ": " << testing::bytesOf(dir.path() / "out.txt");
  std::map<std::string, std::string> saved;
  for (const char* name : kSavedFiles) {
    saved[name] = testing::bytesOf(door / name);
    ASSERT_NE(readable(saved[name]), old_[name]) << name << " was not saved";
  }
  ASSERT_GT(whole.steps, 0);
  std::set<std::string> stoppedIn;
  for (int step = 1; step <= whole.steps; ++step) {
    const testing::TracedEnd end = visit(step);
    SCOPED_TRACE(end.killedAt);
    ASSERT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGKILL) << step;
    for (const char* name : kSavedFiles) {
      const std::string bytes = testing::bytesOf(door / name);
      EXPECT_EQ(bytes.find('\0'), std::string::npos) << name;
      const std::string text = readable(bytes);
      EXPECT_TRUE(text == old_[name] || text == readable(saved[name])) << name << ":\n" << bytes;
      if (end.killedAt.find(name) != std::string::npos) stoppedIn.insert(name);
    }
    // The next door reads it as it stands.
    const testing::CommandResult scores = testing::runCommand(
        "cd " + shellQuoted(door) + " && " + shellQuoted(program) + " --scores Nox.cfg 2>&1");
    EXPECT_EQ(scores.status, 0) << scores.output;
    EXPECT_EQ(scores.output.find("repair"), std::string::npos) << scores.output;
  }
  EXPECT_EQ(stoppedIn.size(), std::size(kSavedFiles));
  std::cout << whole.steps << " steps, each stopped at once\n";
}

// Readers that start while a node stands in the middle of its in-place save
// (its room claimed, its text not yet written): the start-up's load, --check
// and --scores wait for the save and then read the new text.
TEST_F(BbsDoor, ReadsStartedDuringAnInPlaceSaveWaitForIt) {
  if (const std::string why = testing::whyNoOtherUsers(); !why.empty()) GTEST_SKIP() << why;
  layOut({"InPlaceGrowing", true, "1-1-90", "old\r\n"});
  const std::string today = SystemClock().dateText();
  std::future<int> load;
  std::future<testing::CommandResult> check, scores;
  std::vector<const char*> doneWhileHeld;
  PlayerTable loaded;
  std::atomic<bool> loadWaits = false;
  layDownOldFiles();
  testing::TracedRun run{
      {program.string(), "Nox.cfg"},
      door,
      dir.path() / "out.txt",
      kDoor,
      {"nox.dat"},
      0,
      "nox.dat",
      3,
      [&] {
        load = std::async(std::launch::async, [&] {
          testing::FakeClock clock;
          // The load's only wait is the pause between its tries for the lock.
          clock.onWait = [&](const WaitFor&, std::int64_t) { loadWaits = true; };
          PlayerFile reader(door, clock);
          return testing::failureOf([&] { loaded = reader.load("").table; });
        });
        const std::string here = "cd " + shellQuoted(door) + " && ";
        const auto noxman = [&](const std::string& args) {
          return std::async(std::launch::async, [=, this] {
            return testing::runCommand(here + shellQuoted(program) + " " + args + " 2>&1");
          });
        };
        check = noxman("--check Nox.cfg");
        scores = noxman("--scores Nox.cfg");
        const auto done = [](auto& reader) {
          return reader.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        };
        // Each reader has met the held lock, or finished without waiting
        // for it: only then does what finished tell anything. A reader seen
        // in a pause once has met it.
        const fs::path doorDir = fs::canonical(door);
        std::set<pid_t> paused;
        const auto metTheLock = [&] {
          for (const pid_t pid : testing::descendantsNamed(::getpid(), "noxman")) {
            if (testing::pausesForTheLockOf(pid, doorDir)) paused.insert(pid);
          }
          return (loadWaits || done(load)) && paused.size() + done(check) + done(scores) >= 2;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool met = false;
        while (!(met = metTheLock()) && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!met) ADD_FAILURE() << "a reader neither waited for the lock nor finished";
        if (done(load)) doneWhileHeld.push_back("the load");
        if (done(check)) doneWhileHeld.push_back("--check");
        if (done(scores)) doneWhileHeld.push_back("--scores");
      }};
  testing::TracedEnd end;
  try {
    end = testing::runTraced(run);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << "cannot trace the door here: " << e.what();
  }
  ASSERT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
  ASSERT_TRUE(load.valid()) << "the node never reached its third step";
  load.wait();
  EXPECT_EQ(doneWhileHeld, std::vector<const char*>{}) << "read while the save stood half done";
  EXPECT_EQ(load.get(), 0);
  EXPECT_EQ(loaded.lastSlot, 4);
  EXPECT_EQ(loaded.slot(2).name, "CARL") << "ranked by the save";
  EXPECT_EQ(loaded.slot(3).lastPlayed, today);
  const testing::CommandResult checked = check.get();
  EXPECT_NE(checked.output.find("ok    nox.dat: loads, 3 players"), std::string::npos)
      << checked.output;
  const testing::CommandResult scored = scores.get();
  EXPECT_EQ(scored.status, 0) << scored.output;
  EXPECT_LT(scored.output.find("CARL"), scored.output.find("ANN")) << scored.output;
}

// A sysop removes a player while a quitting node stands before its first
// bulletin write: the node writes the bulletins from the table it saved
// under the lock it still holds, and the removal, which waits for it, lands
// after it; nothing brings the player back.
TEST(SaveStopsBesideTheSysop, ARemovalBesideAQuittingNodeStaysOutOfTheBulletins) {
  TempDir dir;
  const fs::path& door = dir.path();
  const std::string today = SystemClock().dateText();
  testing::writeBytes(door / "nox.dat", record("CHAMP", today, " 5000") +
                                            record("ANN", "03-01-1990", " 500") +
                                            record("CHEATER", "03-01-1990", " 99000"));
  testing::writeBytes(
      door / "Nox.cfg",
      "Test BBS\r\nSy\r\nOp\r\nDOOR.SYS\r\ncolor.scr\r\nmono.bbs\r\nNO\r\nN\r\nU\r\n");
  testing::writeBytes(door / "board.txt", "GAP\r\n");
  std::string doorSys;
  for (int line = 1; line <= 25; ++line) {
    doorSys += line == 1 ? "COM0:" : line == 10 ? "ANN" : line == 19 ? "30" : "0";
    doorSys += "\r\n";
  }
  testing::writeBytes(door / "DOOR.SYS", doorSys);
  std::future<testing::CommandResult> removal;
  bool waitedForTheNode = false;
  testing::TracedRun run{{NOXMAN_BINARY, "Nox.cfg"},
                         door,
                         door / "out.txt",
                         std::nullopt,
                         {"color.scr"},
                         0,
                         "nox.dat",
                         1,
                         [&] {
                           removal = std::async(std::launch::async, [&] {
                             return testing::runCommand(shellQuoted(NOXMAN_BINARY) +
                                                        " --remove-player CHEATER Nox.cfg 2>&1");
                           });
                           waitedForTheNode = removal.wait_for(std::chrono::milliseconds(500)) ==
                                              std::future_status::timeout;
                         }};
  testing::TracedEnd end;
  try {
    end = testing::runTraced(run);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << "cannot trace the door here: " << e.what();
  }
  ASSERT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
  ASSERT_TRUE(removal.valid()) << "the node never reached its bulletin";
  const testing::CommandResult removed = removal.get();
  EXPECT_EQ(removed.status, 0) << removed.output;
  EXPECT_TRUE(waitedForTheNode) << "the removal ran while the node wrote its bulletins";
  for (const char* name : kSavedFiles) {
    const std::string bytes = testing::bytesOf(door / name);
    EXPECT_EQ(bytes.find("CHEATER"), std::string::npos) << name << ":\n" << bytes;
    EXPECT_NE(bytes.find("ANN"), std::string::npos) << name << ":\n" << bytes;
  }
}

const std::string kLongBulletin(3000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveStops,
    ::testing::Values(Case{"RenamedGrowing", false, "1-1-90", "old\r\n"},
                      Case{"RenamedShrinking", false, "01-01-1990 and then some", kLongBulletin},
                      Case{"InPlaceGrowing", true, "1-1-90", "old\r\n"},
                      Case{"InPlaceShrinking", true, "01-01-1990 and then some", kLongBulletin}),
    [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.what); });

}  // namespace
}  // namespace nox
