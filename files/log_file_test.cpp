#include "files/log_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace nox {
namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

TEST_F(LogFileTest, EachLineEndsInCrLfAndIsAppended) {
  dir.write("nox.log", "old\r\n");
  EXPECT_TRUE(appendLogLine("nox.log", "first"));
  EXPECT_TRUE(appendLogLine("nox.log", "second"));
  EXPECT_EQ(dir.read("nox.log"), "old\r\nfirst\r\nsecond\r\n");
}

TEST_F(LogFileTest, PastTheLimitTheLogMovesAsideAndTheNextLineStartsANewOne) {
  dir.write("nox.log.1", "older\r\n");
  EXPECT_TRUE(appendLogLine("nox.log", "0123456789", 20));  // 12 bytes: stays
  EXPECT_TRUE(dir.exists("nox.log"));
  EXPECT_TRUE(appendLogLine("nox.log", "0123456789", 20));  // 24 bytes: moves
  EXPECT_FALSE(dir.exists("nox.log"));
  EXPECT_EQ(dir.read("nox.log.1"), "0123456789\r\n0123456789\r\n");
  EXPECT_EQ(dir.read("nox.log.2"), "older\r\n");
  EXPECT_TRUE(appendLogLine("nox.log", "next", 20));
  EXPECT_EQ(dir.read("nox.log"), "next\r\n");
}

// Three full logs are kept behind the one written; the fourth goes.
TEST_F(LogFileTest, ThreeOldGenerationsAreKeptNewestFirst) {
  for (const char* line :
       {"first full log.", "second full log", "third full log.", "fourth full log"}) {
    EXPECT_TRUE(appendLogLine("nox.log", line, 10));
  }
  EXPECT_FALSE(dir.exists("nox.log"));
  EXPECT_EQ(dir.read("nox.log.1"), "fourth full log\r\n");
  EXPECT_EQ(dir.read("nox.log.2"), "third full log.\r\n");
  EXPECT_EQ(dir.read("nox.log.3"), "second full log\r\n");
  EXPECT_FALSE(dir.exists("nox.log.4"));
}

TEST_F(LogFileTest, AnUnwritableLogLosesTheLineWithoutThrowing) {
  EXPECT_FALSE(appendLogLine("no/such/dir/nox.log", "lost"));
}

// Links planted where the log and its older half stand: what they point at
// is never written, the link at the log's name stays and takes no line, the
// one at the older half's name is replaced by the log moved aside.
TEST_F(LogFileTest, PlantedLinksAreNeverWrittenThrough) {
  dir.write("victim", "precious\r\n");
  fs::create_symlink("victim", "nox.log");
  EXPECT_FALSE(appendLogLine("nox.log", "through the link?"));
  EXPECT_TRUE(fs::is_symlink("nox.log"));
  fs::remove("nox.log");

  fs::create_symlink("victim", "nox.log.1");
  EXPECT_TRUE(appendLogLine("nox.log", "0123456789", 5));
  EXPECT_FALSE(fs::is_symlink("nox.log.1"));
  EXPECT_EQ(dir.read("nox.log.1"), "0123456789\r\n");
  EXPECT_EQ(dir.read("victim"), "precious\r\n");
}

TEST_F(LogFileTest, AFifoWithoutAReaderLosesTheLineInsteadOfHanging) {
  ASSERT_EQ(::mkfifo("nox.log", 0600), 0);
  EXPECT_FALSE(appendLogLine("nox.log", "nobody reads"));
}

// Several nodes at once: every line arrives whole and none is lost, also
// when the log is moved aside under them (once: the limit is past half of
// everything written).
TEST_F(LogFileTest, ConcurrentWritersNeitherInterleaveNorLoseLines) {
  constexpr int kWriters = 4;
  constexpr int kLines = 300;
  const std::string filler(100, 'x');
  const std::size_t total = kWriters * kLines * (filler.size() + 8);
  for (int w = 0; w < kWriters; ++w) {
    if (::fork() == 0) {
      for (int i = 0; i < kLines; ++i) {
        appendLogLine("nox.log", std::to_string(w) + ":" + std::to_string(1000 + i) + filler,
                      total * 3 / 4);
      }
      ::_exit(0);
    }
  }
  for (int w = 0; w < kWriters; ++w) {
    int status = 0;
    ASSERT_GT(::wait(&status), 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> seen;
  for (const char* name : {"nox.log.1", "nox.log"}) {
    std::istringstream in(dir.read(name));
    for (std::string line; std::getline(in, line);) {
      ASSERT_EQ(line.size(), 2 + 4 + filler.size() + 1) << line;
      ASSERT_TRUE(line.ends_with(filler + "\r")) << line;
      seen.insert(line);
    }
  }
  EXPECT_EQ(seen.size(), std::size_t{kWriters * kLines});
}

}  // namespace
}  // namespace nox
