// tools/uninstall.sh, behind make uninstall: it removes what the list of a
// make install names and the starter files' directory, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nox::testing::joinedLines;
using nox::testing::shellQuoted;
using nox::testing::writeBytes;

const std::string kScript = NOX_SOURCE_DIR "/tools/uninstall.sh";

// An installed tree below a prefix with a blank in its path, beside files
// that are not ours, and the list cmake --install writes: one path a line,
// the last without a line end.
class Uninstall : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : kOurs) writeFile(file);
    writeFile("bin/other-game");
    writeFile("share/man/man6/other.6.gz");
    std::vector<std::string> listed;
    for (const char* file : kOurs) listed.push_back((prefix() / file).string());
    std::string text = joinedLines(listed, "\n");
    text.pop_back();
    writeBytes(list(), text);
  }
  void writeFile(const std::string& file) const {
    fs::create_directories((prefix() / file).parent_path());
    writeBytes(prefix() / file, "x");
  }
  fs::path prefix() const { return dir.path() / "my prefix"; }
  fs::path list() const { return dir.path() / "installed-files.txt"; }
  nox::testing::CommandResult run() const {
    return nox::testing::runProgram(kScript, shellQuoted(list()));
  }

  static constexpr const char* kOurs[] = {"bin/noxman",
                                          "bin/noxsetup",
                                          "bin/noxman-node",
                                          "share/noxman/nox.dat",
                                          "share/noxman/nox.txt",
                                          "share/noxman/install-xtrn.ini",
                                          "share/man/man6/noxman.6.gz"};
  nox::testing::TempDir dir;
};

TEST_F(Uninstall, RemovesTheListedFilesAndOurDirectoryOnly) {
  const auto r = run();
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* file : kOurs) EXPECT_FALSE(fs::exists(prefix() / file)) << file;
  EXPECT_FALSE(fs::exists(prefix() / "share/noxman"));
  EXPECT_TRUE(fs::exists(prefix() / "bin/other-game"));
  EXPECT_TRUE(fs::exists(prefix() / "share/man/man6/other.6.gz"));
  EXPECT_NE(r.output.find("removed " + (prefix() / "share/noxman/install-xtrn.ini").string() +
                          "\nremoved " + (prefix() / "share/noxman").string() + "/\n"),
            std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(list()));
}

// A file already gone is no failure; a file of the sysop's own keeps the
// directory it is in.
TEST_F(Uninstall, KeepsWhatItDidNotInstall) {
  fs::remove(prefix() / "bin/noxsetup");
  writeFile("share/noxman/my-notes.txt");
  const auto r = run();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(fs::exists(prefix() / "share/noxman/nox.dat"));
  EXPECT_TRUE(fs::exists(prefix() / "share/noxman/my-notes.txt"));
  EXPECT_FALSE(fs::exists(prefix() / "bin/noxman-node"));
}

TEST_F(Uninstall, WithoutTheListItRemovesNothing) {
  fs::remove(list());
  const auto r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Nothing to remove"), std::string::npos) << r.output;
  for (const char* file : kOurs) EXPECT_TRUE(fs::exists(prefix() / file)) << file;
}

}  // namespace
