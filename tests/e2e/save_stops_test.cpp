// The real door stopped with SIGKILL before each step of its save, renamed
// or in place, growing or shrinking the files: every stop leaves nox.dat and
// both bulletins reading as their old text or their new one, and the next
// door reads nox.dat without a repair.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/clock.h"
#include "tests/support/other_user.h"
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

class SaveStops : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (const std::string why = testing::whyNoOtherUsers(); !why.empty()) GTEST_SKIP() << why;
    fs::permissions(dir.path(), fs::perms::all);
    // The build may sit where the door's user cannot reach it.
    fs::copy_file(NOXMAN_BINARY, program);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(door);
    const Case& c = GetParam();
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
                           true};
    return testing::runTraced(run);
  }

  TempDir dir;
  const fs::path door = dir.path() / "door";
  const fs::path program = dir.path() / "noxman";
  std::map<std::string, std::string> old_;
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

const std::string kLongBulletin(3000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveStops,
    ::testing::Values(Case{"RenamedGrowing", false, "1-1-90", "old\r\n"},
                      Case{"RenamedShrinking", false, "01-01-1990 and then some", kLongBulletin},
                      Case{"InPlaceGrowing", true, "1-1-90", "old\r\n"},
                      Case{"InPlaceShrinking", true, "01-01-1990 and then some", kLongBulletin}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace nox
