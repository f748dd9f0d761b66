// Replacing the files the door shares with the BBS and the other nodes:
// owner, group and mode kept, read-only files refused, directories the door
// may not write, temporaries that never pile up or block, and the lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "base/door_failure.h"
#include "files/file_io.h"
#include "files/file_lock.h"
#include "files/text_file.h"
#include "tests/support/failure_of.h"
#include "tests/support/fakes.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::failureOf;
using testing::Identity;
using testing::runAs;

constexpr uid_t kBbsUser = 4100;
constexpr gid_t kBbsGroup = 4100;
constexpr uid_t kDoorUser = 4200;
constexpr gid_t kDoorGroup = 4200;
const Identity kBbs{kBbsUser, kBbsGroup, {}};
// The door runs as a user of its own in the BBS's group.
const Identity kDoor{kDoorUser, kDoorGroup, {kBbsGroup}};
const Identity kRoot{0, 0, {}};

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void makeDirectory(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  fs::create_directories(path);
  ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

void makeFile(const std::string& path, const std::string& bytes, uid_t uid, gid_t gid,
              mode_t mode) {
  testing::writeBytes(path, bytes);
  ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// The door's error number replacing path as who; 0 when it worked.
int replaceAs(const Identity& who, const std::string& path, const std::vector<std::string>& lines) {
  return runAs(who, [&] { return failureOf([&] { replaceFile(path, lines); }); });
}

class ReplaceTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

class SharedFileTest : public ReplaceTest {
 protected:
  void SetUp() override {
    const std::string why = testing::whyNoOtherUsers();
    if (!why.empty()) GTEST_SKIP() << why;
  }
};

TEST_F(SharedFileTest, OwnerGroupAndModeSurviveAndTheBbsStillReads) {
  struct Case {
    const char* what;
    Identity door;
    uid_t dirOwner;
    mode_t dirMode;
    uid_t fileOwner;
    gid_t fileGroup;
    mode_t fileMode;
  };
  const Case cases[] = {
      {"the BBS's file in its group-writable directory", kDoor, kBbsUser, 0775, kBbsUser, kBbsGroup,
       0660},
      {"the door's file in the BBS's group", kDoor, kDoorUser, 0755, kDoorUser, kBbsGroup, 0640},
      {"the door's file in a directory it may not write", kDoor, kBbsUser, 0755, kDoorUser,
       kBbsGroup, 0644},
      {"a door run as root", kRoot, kBbsUser, 0755, kBbsUser, kBbsGroup, 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("bbs");
    makeDirectory("bbs", c.dirOwner, kBbsGroup, c.dirMode);
    makeFile("bbs/nox.ans", "an older and longer text\r\n", c.fileOwner, c.fileGroup, c.fileMode);
    makeFile("bbs/nox.asc", "old\r\n", c.fileOwner, c.fileGroup, c.fileMode);
    // Shorter, then longer than before.
    EXPECT_EQ(replaceAs(c.door, "bbs/nox.ans", {"new"}), 0);
    EXPECT_EQ(replaceAs(c.door, "bbs/nox.asc", {"a new and longer text"}), 0);
    for (const char* name : {"bbs/nox.ans", "bbs/nox.asc"}) {
      const struct stat st = statOf(name);
      EXPECT_EQ(st.st_uid, c.fileOwner) << name;
      EXPECT_EQ(st.st_gid, c.fileGroup) << name;
      EXPECT_EQ(st.st_mode & 07777, c.fileMode) << name;
    }
    EXPECT_EQ(testing::bytesOf("bbs/nox.ans"), "new\r\n");
    EXPECT_EQ(testing::bytesOf("bbs/nox.asc"), "a new and longer text\r\n");
    EXPECT_EQ(namesIn("bbs"), (std::vector<std::string>{"nox.ans", "nox.asc"}));
    // The BBS, as its own user outside the door's group, reads both.
    const int bbsRead = runAs(kBbs, [] {
      return testing::bytesOf("bbs/nox.ans") == "new\r\n" && ::access("bbs/nox.asc", R_OK) == 0 ? 0
                                                                                                : 1;
    });
    EXPECT_EQ(bbsRead, 0);
  }
}

// A file size limit stands in for a full disk: the write of the new text
// fails part-way, beside the old file or in place.
int replaceWithRoomFor(const Identity& who, rlim_t bytes) {
  return runAs(who, [&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 119;
    return failureOf([] { replaceFile("bbs/nox.dat", {std::string(4000, 'n')}); });
  });
}

TEST_F(SharedFileTest, AFullDiskIs61AndChangesNothing) {
  const std::string old = "\"CHAMP\",\"\",\"\"\r\n\"ANN\",\"03-01-1990\",\" 5\"\r\n";
  for (const Identity& who : {kRoot, kDoor}) {
    SCOPED_TRACE(who.uid);
    fs::remove_all("bbs");
    // The door may not write the directory: its write goes in place.
    makeDirectory("bbs", kBbsUser, kBbsGroup, 0755);
    makeFile("bbs/nox.dat", old, kDoorUser, kBbsGroup, 0644);
    EXPECT_EQ(replaceWithRoomFor(who, 1000), 61);
    EXPECT_EQ(testing::bytesOf("bbs/nox.dat"), old);
    EXPECT_EQ(namesIn("bbs"), std::vector<std::string>{"nox.dat"});
  }
}

TEST_F(SharedFileTest, ANewFileNeedsAWritableDirectory) {
  makeDirectory("bbs", kBbsUser, kBbsGroup, 0755);
  EXPECT_EQ(replaceAs(kDoor, "bbs/nox.ans", {"new"}), 70);
  EXPECT_EQ(namesIn("bbs"), std::vector<std::string>{});
}

// Read-only by its mode for the user the door runs as: refused, unchanged.
TEST_F(SharedFileTest, ReadOnlyFilesAreRefusedWith70AndLeftAlone) {
  struct Case {
    Identity door;
    uid_t owner;
    mode_t mode;
    int number;
  };
  const Case cases[] = {
      {kRoot, kBbsUser, 0444, 70}, {kRoot, kBbsUser, 0400, 70}, {kRoot, 0, 0000, 70},
      {kRoot, kBbsUser, 0200, 0},  {kRoot, kBbsUser, 0004, 70}, {kDoor, kDoorUser, 0444, 70},
      {kDoor, kBbsUser, 0644, 70}, {kDoor, kBbsUser, 0664, 0},  {kDoor, kDoorUser, 0200, 0},
  };
  makeDirectory("door", kDoorUser, kDoorGroup, 0777);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "uid " << c.door.uid << " mode " << std::oct << c.mode);
    makeFile("door/nox.dat", "old\r\n", c.owner, kBbsGroup, c.mode);
    EXPECT_EQ(replaceAs(c.door, "door/nox.dat", {"new"}), c.number);
    EXPECT_EQ(testing::bytesOf("door/nox.dat"), c.number == 0 ? "new\r\n" : "old\r\n");
    EXPECT_EQ(statOf("door/nox.dat").st_mode & 07777, c.mode);
    EXPECT_EQ(namesIn("door"), std::vector<std::string>{"nox.dat"});
  }
}

// Checked first, a file fails as its replacement would, and the check leaves
// everything as it was.
TEST_F(SharedFileTest, CheckReplaceableAgreesWithReplaceAndWritesNothing) {
  struct Case {
    const char* what;
    Identity door;
    std::string path;
    int number;
  };
  const Case cases[] = {
      {"a new file in a directory the door may not write", kDoor, "bbs/new.ans", 70},
      {"a group-writable file there: rewritten in place", kDoor, "bbs/shared.ans", 0},
      {"a file of the BBS's the door may not write", kDoor, "bbs/bbs.ans", 70},
      {"a read-only file as root", kRoot, "door/readonly.dat", 70},
      {"a new file in the door's directory", kDoor, "door/new.dat", 0},
      {"a missing directory", kDoor, "door/nowhere/new.dat", 76},
      {"below a regular file", kDoor, "door/readonly.dat/x", 76},
      {"a directory in the way", kDoor, "door/sub", 75},
      {"no name", kDoor, "", 64},
  };
  makeDirectory("bbs", kBbsUser, kBbsGroup, 0755);
  makeFile("bbs/shared.ans", "old\r\n", kBbsUser, kBbsGroup, 0664);
  makeFile("bbs/bbs.ans", "old\r\n", kBbsUser, kBbsGroup, 0644);
  makeDirectory("door", kDoorUser, kDoorGroup, 0755);
  makeFile("door/readonly.dat", "old\r\n", kDoorUser, kDoorGroup, 0444);
  makeDirectory("door/sub", kDoorUser, kDoorGroup, 0755);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> before[] = {namesIn("bbs"), namesIn("door")};
    const std::string shared = testing::bytesOf("bbs/shared.ans");
    EXPECT_EQ(runAs(c.door, [&] { return failureOf([&] { checkReplaceable(c.path); }); }),
              c.number);
    EXPECT_EQ(namesIn("bbs"), before[0]);
    EXPECT_EQ(namesIn("door"), before[1]);
    EXPECT_EQ(testing::bytesOf("bbs/shared.ans"), shared);
    EXPECT_EQ(replaceAs(c.door, c.path, {"new"}), c.number);
  }
}

TEST_F(SharedFileTest, TheLockNeedsNoWritableDirectory) {
  makeDirectory("bbs", kBbsUser, kBbsGroup, 0755);
  makeFile("bbs/nox.dat", "old\r\n", kDoorUser, kDoorGroup, 0644);
  const int had = runAs(kDoor, [] {
    testing::FakeClock clock;
    bool held = false;
    const int failure = failureOf(
        [&] { held = FileLock("bbs/nox.dat", LockUse::write, patientWait(clock, 0)).held(); });
    return failure != 0 ? failure : held ? 0 : -1;
  });
  EXPECT_EQ(had, 0);
  EXPECT_EQ(namesIn("bbs"), std::vector<std::string>{"nox.dat"});
}

TEST_F(ReplaceTest, AReadOnlyFileIsRefusedWhoeverRunsTheDoor) {
  dir.write("nox.dat", "old\r\n");
  ::chmod("nox.dat", 0444);
  const DoorFailure failure = [] {
    try {
      replaceFile("nox.dat", {"new"});
    } catch (const DoorFailure& f) {
      return f;
    }
    return DoorFailure(0);
  }();
  EXPECT_EQ(failure.errorNumber, 70);
  EXPECT_NE(failure.path.find("nox.dat"), std::string::npos);
  EXPECT_EQ(dir.read("nox.dat"), "old\r\n");
}

TEST_F(ReplaceTest, ADeviceIsWrittenNeverReplaced) {
  if (!fs::exists("/dev/null")) GTEST_SKIP() << "no /dev/null on this host";
  replaceFile("/dev/null", {"gone"});
  EXPECT_TRUE(S_ISCHR(statOf("/dev/null").st_mode));
}

// The door's own files: what stands at the name is written or refused,
// never what a planted link points at.
TEST_F(ReplaceTest, AnOwnFileIsNeverWrittenThroughALinkOrIntoAFifo) {
  dir.write("target", "the sysop's file\r\n");
  fs::create_symlink(dir.path() / "target", "own.state");
  ASSERT_EQ(::mkfifo("own.fifo", 0600), 0);
  for (const char* name : {"own.state", "own.fifo"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(failureOf([&] { replaceOwnFile(name, {"new"}); }), 75);
  }
  EXPECT_EQ(dir.read("target"), "the sysop's file\r\n");
  EXPECT_TRUE(fs::is_symlink("own.state"));
  // The same name through replaceFile follows the link, as a bulletin's does.
  replaceFile("own.state", {"new"});
  EXPECT_EQ(dir.read("target"), "new\r\n");
  replaceOwnFile("fresh.state", {"one"});
  replaceOwnFile("fresh.state", {"two", "lines"});
  EXPECT_EQ(dir.read("fresh.state"), "two\r\nlines\r\n");
}

pid_t aPidThatIsGone() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST_F(ReplaceTest, LeftoversOfAKilledSaveGoOthersStay) {
  const std::string dead = std::to_string(aPidThatIsGone());
  const std::string alive = std::to_string(::getppid());
  dir.write("nox.dat", "old\r\n");
  const std::vector<std::string> kept = {
      "nox.dat.nox-" + alive + "-3.tmp",   // a save running on another node
      "nox.dat.nox-" + dead + "-x.tmp",    // not a name the door makes
      "other.dat.nox-" + dead + "-1.tmp",  // another file's
      "nox.dat.nox-" + dead + "-1.tmp.bak",
  };
  for (const std::string& name : kept) dir.write(name, "keep");
  dir.write("nox.dat.nox-" + dead + "-1.tmp", "half a sa");
  dir.write("nox.dat.nox-" + dead + "-22.tmp", "");
  replaceFile("nox.dat", {"new"});
  std::vector<std::string> expected = kept;
  expected.push_back("nox.dat");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn("."), expected);
  EXPECT_EQ(dir.read("nox.dat"), "new\r\n");
}

// Names this process would take next are already there: links to a file
// that must never be created, a directory, a plain file.
TEST_F(ReplaceTest, FilesUnderTheTemporaryNamesNeverBlockOrLeadAstray) {
  dir.write("nox.dat", "old\r\n");
  const std::string mine = "nox.dat.nox-" + std::to_string(::getpid()) + "-";
  for (int n = 1; n <= 90; ++n) {
    const std::string name = mine + std::to_string(n) + ".tmp";
    if (n % 3 == 0) {
      fs::create_directory(name);
    } else if (n % 3 == 1) {
      fs::create_symlink("victim", name);
    } else {
      dir.write(name, "planted");
    }
  }
  replaceFile("nox.dat", {"new"});
  EXPECT_EQ(dir.read("nox.dat"), "new\r\n");
  EXPECT_FALSE(fs::exists("victim"));
  EXPECT_TRUE(fs::is_symlink(mine + "1.tmp"));
  EXPECT_EQ(dir.read(mine + "2.tmp"), "planted");
}

bool lockedByAnother(const std::string& dirPath) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(dirPath.c_str(), O_RDONLY | O_DIRECTORY);
    ::_exit(::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ReplaceTest, TheLockIsHeldWithoutAnyFileAndExcludesOtherProcesses) {
  dir.write("nox.dat", "x");
  fs::create_symlink("victim", "nox.dat.lck");  // where the lock file used to be
  {
    testing::FakeClock clock;
    const FileLock lock("nox.dat", LockUse::write, patientWait(clock, 0));
    ASSERT_TRUE(lock.held());
    EXPECT_FALSE(fs::exists("victim"));
    EXPECT_TRUE(lockedByAnother(".")) << "held while the object lives";
  }
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "released with it";
  ::close(fd);
  EXPECT_EQ(namesIn("."), (std::vector<std::string>{"nox.dat", "nox.dat.lck"}));
}

// Nodes in directories of their own may link nox.dat to one shared file:
// they must meet at one lock.
TEST_F(ReplaceTest, NodesLinkedToOneFileShareItsLock) {
  fs::create_directories("shared");
  fs::create_directories("node1");
  dir.write("shared/nox.dat", "x");
  fs::create_symlink("../shared/nox.dat", "node1/nox.dat");
  testing::FakeClock clock;
  const FileLock lock("node1/nox.dat", LockUse::write, patientWait(clock, 0));
  ASSERT_TRUE(lock.held());
  EXPECT_TRUE(lockedByAnother("shared"));
  EXPECT_FALSE(lockedByAnother("node1"));
}

TEST(RetryingOnSignal, CallsAgainOnlyWhileInterrupted) {
  int calls = 0;
  const auto interruptedTwice = [&] {
    ++calls;
    errno = EINTR;
    return calls <= 2 ? -1 : 7;
  };
  EXPECT_EQ(retryingOnSignal(interruptedTwice), 7);
  EXPECT_EQ(calls, 3);
  calls = 0;
  const auto deniedOnce = [&] {
    ++calls;
    errno = EACCES;
    return -1;
  };
  EXPECT_EQ(retryingOnSignal(deniedOnce), -1);
  EXPECT_EQ(calls, 1) << "a real failure is not retried";
}

}  // namespace
}  // namespace nox
