// make.sh, the first command on a system without make: it installs what the
// target needs through tools/deps.sh and only then hands over to make, in
// the tree it belongs to.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nox::testing::bytesOf;
using nox::testing::runCommand;
using nox::testing::shellQuoted;
using nox::testing::writeBytes;

struct MakeCase {
  const char* name;
  std::string arguments;
  std::string asked;  // what deps.sh, then make, were asked, and where
};

// A copy of make.sh in a tree whose tools/deps.sh and make are stand-ins
// that record their arguments and the directory they ran in.
class MakeTree : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "tree/tools");
    fs::create_directories(dir.path() / "bin");
    fs::create_directories(dir.path() / "elsewhere");
    fs::copy_file(NOX_SOURCE_DIR "/make.sh", tree() / "make.sh");
    script(tree() / "tools/deps.sh",
           "echo \"deps $* in ${PWD##*/}\" >>" + shellQuoted(asked()) + "; exit ${DEPS_STATUS:-0}");
    script(dir.path() / "bin/make",
           "echo \"make${*:+ $*} in ${PWD##*/}\" >>" + shellQuoted(asked()));
  }
  static void script(const fs::path& file, const std::string& body) {
    writeBytes(file, "#!/bin/sh\n" + body + "\n");
    ::chmod(file.c_str(), 0755);
  }
  fs::path tree() const { return dir.path() / "tree"; }
  fs::path asked() const { return dir.path() / "asked"; }
  nox::testing::CommandResult run(const std::string& arguments, const std::string& env = "") {
    return runCommand("cd " + shellQuoted(dir.path() / "elsewhere") + " && env " + env +
                      " PATH=" + shellQuoted(dir.path() / "bin") + ":/usr/bin:/bin " +
                      shellQuoted(tree() / "make.sh") + " " + arguments + " 2>&1");
  }
  nox::testing::TempDir dir;
};

class MakeScript : public MakeTree, public ::testing::WithParamInterface<MakeCase> {};

TEST_P(MakeScript, InstallsWhatTheTargetNeedsThenRunsMakeInTheTree) {
  const MakeCase& c = GetParam();
  const auto r = run(c.arguments);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(bytesOf(asked()), c.asked);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, MakeScript,
    ::testing::Values(MakeCase{"play", "play", "deps play in tree\nmake play in tree\n"},
                      MakeCase{"test", "test", "deps test in tree\nmake test in tree\n"},
                      // make's default target builds the tests too.
                      MakeCase{"nothing", "", "deps test in tree\nmake in tree\n"},
                      MakeCase{"settingsFirst", "JOBS=6 -k sanitize",
                               "deps test in tree\nmake JOBS=6 -k sanitize in tree\n"},
                      MakeCase{"install", "install PREFIX=/opt/nox",
                               "deps play in tree\nmake install PREFIX=/opt/nox in tree\n"},
                      MakeCase{"deb", "deb", "deps deb in tree\nmake deb in tree\n"},
                      MakeCase{"lint", "lint", "deps lint in tree\nmake lint in tree\n"}),
    [](const ::testing::TestParamInfo<MakeCase>& p) { return std::string(p.param.name); });

TEST_F(MakeTree, WhenThePackagesCannotBeInstalledMakeIsNotRun) {
  const auto r = run("play", "DEPS_STATUS=1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(bytesOf(asked()), "deps play in tree\n");
}

}  // namespace
