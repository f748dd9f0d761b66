#include "files/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/door_failure.h"
#include "tests/support/failure_of.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

using testing::failureFrom;
using testing::failureOf;

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

class TextFileTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

TEST_F(TextFileTest, LineEndsOfEveryKind) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo\nthree", {"one", "two", "three"}},
      {"\r\n\n", {"", ""}},
      {"a\r\r\nb", {"a\r", "b"}},
      {"bare\rcr", {"bare\rcr"}},
      {"  kept  \r\n", {"  kept  "}},
      {"last\r\n\x1a", {"last"}},
      {"cut\x1a"
       "after\r\n",
       {"cut"}},
  };
  for (const Case& c : cases) {
    dir.write("f.txt", c.bytes);
    EXPECT_EQ(readLines("f.txt"), c.lines) << ::testing::PrintToString(c.bytes);
  }
}

TEST_F(TextFileTest, ReadAllAndReadBytesKeepEveryByte) {
  const std::string bytes("a\r\nb\0c\x1a", 7);
  dir.write("b.bin", bytes);
  EXPECT_EQ(readAll("b.bin"), bytes);
  EXPECT_EQ(readBytes("b.bin", 4), bytes.substr(0, 4));
  EXPECT_EQ(readBytes("b.bin", 128), bytes);
}

TEST_F(TextFileTest, LettersCaseIsMatchedComponentByComponent) {
  fs::create_directories("doors/nox");
  dir.write("doors/nox/Nox.cfg", "cfg\r\n");
  dir.write("board.txt", "gap\r\n");
  dir.write("DOOR.SYS", "COM1:\r\n");
  EXPECT_EQ(resolvePath("NOX.CFG"), "NOX.CFG") << "absent here: unchanged";
  EXPECT_EQ(resolvePath("BOARD.TXT"), "board.txt");
  EXPECT_EQ(resolvePath("door.sys"), "DOOR.SYS");
  EXPECT_EQ(resolvePath("DOORS/NOX/NOX.CFG"), "doors/nox/Nox.cfg");
  EXPECT_EQ(resolvePath(dir.path().string() + "/DOORS/NOX/NOX.CFG"),
            dir.path().string() + "/doors/nox/Nox.cfg");
  EXPECT_EQ(readLines("./Doors/NOX/nox.CFG"), Lines{"cfg"});
  EXPECT_TRUE(fileExists("Board.Txt"));
  EXPECT_FALSE(fileExists("PORT3.TXT"));
  EXPECT_FALSE(fileExists("DOORS")) << "a directory is not a file";
}

TEST_F(TextFileTest, ExactNameWinsOverACaseTwin) {
  dir.write("board.txt", "small\r\n");
  dir.write("BOARD.TXT", "capital\r\n");
  EXPECT_EQ(readLines("BOARD.TXT"), Lines{"capital"});
  EXPECT_EQ(readLines("board.txt"), Lines{"small"});
  // With no exact match the choice does not depend on directory order.
  EXPECT_EQ(resolvePath("Board.txt"), "BOARD.TXT");
}

// Many names at once, one listing shared by those not there as they stand:
// each answer is what resolvePath gives alone.
TEST_F(TextFileTest, ResolvingManyAtOnceFindsWhatEachAloneFinds) {
  fs::create_directories("doors/nox");
  dir.write("doors/nox/Nox.cfg", "cfg\r\n");
  dir.write("board.txt", "small\r\n");
  dir.write("Board.TXT", "mixed\r\n");
  dir.write("DOOR.SYS", "COM1:\r\n");
  dir.write("nox.dat", "\r\n");
  const std::vector<std::string> paths{
      "BOARD.TXT", "door.sys",          "nox.dat", "PORT3.TXT", "NOX.LOG",
      "board.txt", "DOORS/NOX/NOX.CFG", ".",       "",          dir.path().string() + "/Door.Sys"};
  std::vector<std::string> alone;
  for (const std::string& path : paths) alone.push_back(resolvePath(path));
  EXPECT_EQ(resolvePaths(paths), alone);
  EXPECT_EQ(alone[0], "Board.TXT") << "the smallest of the case twins";
  EXPECT_EQ(alone[1], "DOOR.SYS");
  EXPECT_EQ(alone[3], "PORT3.TXT") << "absent: unchanged";
  EXPECT_TRUE(resolvePaths({}).empty());
}

// Kept answers are the ones first given, for the letter case search too,
// until a file is written through these helpers or the keeper goes; a link
// is followed afresh, and a second keeper inside the first changes nothing.
TEST_F(TextFileTest, KeptLooksAnswerAsFirstUntilAFileIsWritten) {
  dir.write("board.txt", "gap\r\n");
  dir.write("target", "t\r\n");
  ASSERT_EQ(::symlink("target", "link"), 0);
  {
    KeptLooks kept;
    EXPECT_EQ(resolvePath("BOARD.TXT"), "board.txt");
    EXPECT_TRUE(fileExists("board.txt"));
    EXPECT_FALSE(fileExists("PORT3.TXT"));
    EXPECT_TRUE(statusOf("link").has_value());
    fs::rename("board.txt", "Board.TXT");
    dir.write("PORT3.TXT", "3\r\n");
    fs::remove("target");
    { KeptLooks inner; }
    EXPECT_EQ(resolvePath("BOARD.TXT"), "board.txt") << "kept, not asked again";
    EXPECT_TRUE(fileExists("board.txt"));
    EXPECT_FALSE(fileExists("PORT3.TXT"));
    EXPECT_TRUE(statusOf("link").has_value());
    appendLine("nox.log", "line");
    EXPECT_EQ(resolvePath("BOARD.TXT"), "Board.TXT") << "a write forgets";
    EXPECT_TRUE(fileExists("PORT3.TXT"));
    EXPECT_FALSE(statusOf("link").has_value());
    fs::remove("PORT3.TXT");
    EXPECT_TRUE(fileExists("PORT3.TXT"));
    replaceFile("other.txt", {"x"});
    EXPECT_FALSE(fileExists("PORT3.TXT"));
  }
  dir.write("PORT3.TXT", "3\r\n");
  EXPECT_TRUE(fileExists("PORT3.TXT")) << "nothing kept once the keeper is gone";
}

// Hundreds of nodes may share one directory: its names are not kept, each
// search lists it again, so no door holds them all.
TEST_F(TextFileTest, KeptLooksListACrowdedDirectoryAfresh) {
  for (int node = 1; node <= 100; ++node) dir.write("node" + std::to_string(node) + ".cfg", "");
  dir.write("board.txt", "gap\r\n");
  KeptLooks kept;
  EXPECT_EQ(resolvePath("BOARD.TXT"), "board.txt");
  fs::rename("board.txt", "Board.Txt");
  EXPECT_EQ(resolvePath("BOARD.TXT"), "Board.Txt");
}

// A message names a file from the root, without "." or ".." or doubled
// slashes, in the letter case it has on disk.
TEST_F(TextFileTest, WholePathsAreAbsoluteNormalAndInTheCaseOnDisk) {
  dir.write("board.txt", "gap\r\n");
  const std::string here = fs::current_path().string();
  const std::pair<std::string, std::string> cases[] = {
      {"/a/b/c.cfg", "/a/b/c.cfg"},
      {"/a//b/c.cfg", "/a/b/c.cfg"},
      {"/a/./b/c.cfg", "/a/b/c.cfg"},
      {"/a/x/../b/c.cfg", "/a/b/c.cfg"},
      {"/a/b/", "/a/b"},
      {"/a/b/.", "/a/b"},
      {"/", "/"},
      {".", here},
      {"c.cfg", here + "/c.cfg"},
      {"./sub/../c.cfg", here + "/c.cfg"},
      {"BOARD.TXT", here + "/board.txt"},
      {here + "/BOARD.TXT", here + "/board.txt"},
      {"", ""},
  };
  for (const auto& [given, whole] : cases) EXPECT_EQ(wholePath(given), whole) << given;
}

TEST_F(TextFileTest, NewFileKeepsItsNameInAResolvedDirectory) {
  fs::create_directories("Bulletins");
  replaceFile("BULLETINS/Color.SCR", {"top"});
  EXPECT_EQ(namesIn("Bulletins"), std::vector<std::string>{"Color.SCR"});
  appendLine("BULLETINS/COLOR.scr", "more");
  EXPECT_EQ(dir.read("Bulletins/Color.SCR"), "top\r\nmore\r\n");
}

TEST_F(TextFileTest, ReplaceWritesCrLfAndLeavesNoTemporary) {
  dir.write("nox.dat", "old contents that are longer\r\n");
  ::chmod("nox.dat", 0640);
  replaceFile("nox.dat", {"\"A\",\" 1\"", "", "last"});
  EXPECT_EQ(dir.read("nox.dat"), "\"A\",\" 1\"\r\n\r\nlast\r\n");
  EXPECT_EQ(namesIn(dir.path().string()), std::vector<std::string>{"nox.dat"});
  struct stat st {};
  ASSERT_EQ(::stat("nox.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the new file keeps the old file's access";
  replaceFile("nox.dat", {});
  EXPECT_EQ(dir.read("nox.dat"), "");
}

TEST(CrLfLinesTest, GivesTheLinesAReplaceWritesBackByteForByte) {
  for (const std::string text : {"\r\n", "a\r\n\r\nb\r\n", "bare\nlf\r\n", "cr\r\r\n"}) {
    const auto lines = crLfLines(text);
    ASSERT_TRUE(lines.has_value()) << text;
    std::string joined;
    for (const auto& line : *lines) joined += line + "\r\n";
    EXPECT_EQ(joined, text);
  }
  for (const std::string text : {"no end", "a\r\nb", "lf only\n", "a\r\n\r"}) {
    EXPECT_FALSE(crLfLines(text).has_value()) << text;
  }
}

TEST_F(TextFileTest, ReplaceThroughALinkKeepsTheLink) {
  fs::create_directories("store");
  dir.write("store/real.ans", "old\r\n");
  fs::create_symlink("store/real.ans", "Color.ans");
  replaceFile("COLOR.ANS", {"new"});
  EXPECT_TRUE(fs::is_symlink("Color.ans"));
  EXPECT_EQ(dir.read("store/real.ans"), "new\r\n");
  EXPECT_EQ(namesIn("store"), std::vector<std::string>{"real.ans"});
}

TEST_F(TextFileTest, FailedReplaceLeavesTheOldThingWholeAndNoTemporary) {
  // Renaming a file over a directory fails after the data was written.
  fs::create_directories("nox.dat");
  dir.write("nox.dat/inside", "x");
  EXPECT_EQ(failureOf([] { replaceFile("nox.dat", {"new"}); }), 75);
  EXPECT_EQ(dir.read("nox.dat/inside"), "x");
  EXPECT_EQ(namesIn(dir.path().string()), std::vector<std::string>{"nox.dat"});
}

TEST_F(TextFileTest, AppendCreatesThenNeverTruncates) {
  appendLine("nox.Err", "first");
  appendLine("NOX.ERR", "second");
  EXPECT_EQ(dir.read("nox.Err"), "first\r\nsecond\r\n");
  EXPECT_EQ(readLines("nox.err"), (Lines{"first", "second"}));
}

// nox.Err is the door's own: a link planted at its name is refused with 75
// and what it points at stays as it was; a FIFO nobody reads fails at once.
TEST_F(TextFileTest, AppendNeverGoesThroughALinkNorWaitsOnAFifo) {
  dir.write("victim", "precious\r\n");
  fs::create_symlink("victim", "nox.Err");
  const DoorFailure refused = failureFrom([] { appendLine("nox.Err", "x"); });
  EXPECT_EQ(refused.errorNumber, 75);
  EXPECT_EQ(refused.systemText, "a symbolic link; the door appends through none");
  EXPECT_EQ(dir.read("victim"), "precious\r\n");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  EXPECT_NE(failureOf([] { appendLine("pipe", "x"); }), 0);
}

TEST_F(TextFileTest, EndlessOrSilentSourcesNeverHang) {
  if (fs::exists("/dev/zero")) {
    EXPECT_EQ(failureOf([] { readLines("/dev/zero"); }), 7);
  }
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  EXPECT_EQ(readLines("pipe"), Lines{}) << "a pipe nobody writes to reads as empty";
}

TEST_F(TextFileTest, DiskFullIs61) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this host";
  EXPECT_EQ(failureOf([] { appendLine("/dev/full", "line"); }), 61);
}

TEST_F(TextFileTest, HostErrorsBecomeDoorNumbers) {
  dir.write("plain", "x");
  fs::create_directories("folder");
  struct Case {
    const char* what;
    std::string path;
    int number;
  };
  const Case cases[] = {
      {"missing file", "absent.txt", 53},
      {"missing directory", "nowhere/absent.txt", 76},
      {"under a regular file", "plain/inside.txt", 76},
      {"empty name", "", 64},
      {"directory", "folder", 75},
      {"name too long", std::string(5000, 'n'), 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] { readLines(c.path); }), c.number) << c.what << " read";
  }
  EXPECT_EQ(failureOf([] { replaceFile("plain/inside.txt", {"x"}); }), 76);
  EXPECT_EQ(failureOf([] { appendLine("nowhere/nox.Err", "x"); }), 76);
  EXPECT_EQ(failureOf([] { appendLine("", "x"); }), 64);
  EXPECT_EQ(failureOf([] { replaceFile("", {"x"}); }), 64);
  EXPECT_EQ(failureOf([] { readBytes("PCBOARD.SYS", 128); }), 53);
  EXPECT_FALSE(fs::exists("PCBOARD.SYS")) << "reading never creates a file";
}

TEST(ErrorNumberFromErrno, MapsHostConditions) {
  const std::pair<int, int> cases[] = {
      {ENOENT, 53},
      {EACCES, 70},
      {EPERM, 70},
      {EROFS, 70},
      {ENOSPC, 61},
      {EDQUOT, 61},
      {EFBIG, 61},
      {ENAMETOOLONG, 64},
      {EINVAL, 64},
      {ENOTDIR, 76},
      {EISDIR, 75},
      {EMFILE, 67},
      {ENFILE, 67},
      {EBUSY, 55},
      {ENXIO, 68},
      {ENODEV, 68},
      // 57 is the line's: a file that fails in any other way is 75.
      {EIO, 75},
      {EXDEV, 75},
      {ELOOP, 75},
      {0, 75},
  };
  for (const auto& [err, number] : cases) EXPECT_EQ(errorNumberFromErrno(err), number) << err;
}

}  // namespace
}  // namespace nox
