// tools/deps.sh, which make calls before it configures: which Debian packages
// it finds missing for a target, and how it installs them or says how to.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/door_fixture.h"
#include "tests/support/run_command.h"

namespace {

namespace fs = std::filesystem;
using nox::testing::joinedLines;
using nox::testing::runCommand;
using nox::testing::shellQuoted;

const std::string kScript = NOX_SOURCE_DIR "/tools/deps.sh";

struct ListCase {
  const char* name;
  std::vector<std::string> installed;
  std::string forPlay;
  std::string forTest;
};

class DepsScript : public ::testing::TestWithParam<ListCase> {
 protected:
  nox::testing::TempDir dir;
};

TEST_P(DepsScript, NamesExactlyTheMissingPackages) {
  const ListCase& c = GetParam();
  dir.write("installed", joinedLines(c.installed, "\n"));
  for (const auto& [target, expected] : {std::pair{"play", c.forPlay}, {"test", c.forTest}}) {
    const auto r = runCommand(shellQuoted(kScript) + " --list --installed installed " + target);
    EXPECT_EQ(r.status, 0) << target;
    EXPECT_EQ(r.output, expected) << target;
  }
}

const std::vector<std::string> kEverything = {
    "g++", "cmake", "make", "libncurses-dev", "libgtest-dev", "faketime", "ninja-build", "ccache"};

INSTANTIATE_TEST_SUITE_P(
    Lists, DepsScript,
    ::testing::Values(
        ListCase{"bareSystem",
                 {"bash", "coreutils"},
                 "g++\ncmake\nmake\nlibncurses-dev\n",
                 "g++\ncmake\nmake\nlibncurses-dev\nlibgtest-dev\nfaketime\nninja-build\nccache\n"},
        ListCase{"readyToPlay",
                 {"make", "cmake", "g++", "libncurses-dev"},
                 "",
                 "libgtest-dev\nfaketime\nninja-build\nccache\n"},
        ListCase{"everything", kEverything, "", ""},
        // Names that only begin or end like a wanted one are other packages.
        ListCase{"nearNames",
                 {"g++-12", "cmake-data", "libncurses6", "libgtest-dev", "make-guile"},
                 "g++\ncmake\nmake\nlibncurses-dev\n",
                 "g++\ncmake\nmake\nlibncurses-dev\nfaketime\nninja-build\nccache\n"}),
    [](const ::testing::TestParamInfo<ListCase>& p) { return std::string(p.param.name); });

// The script run with a PATH of its own: the system's tools it needs, and
// stand-ins for id, sudo and apt-get that say what they were asked.
class DepsInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir.path() / "bin");
    for (const char* tool : {"sh", "cat", "env", "grep", "sed", "printf"}) {
      const fs::path found = fs::exists(fs::path("/usr/bin") / tool) ? fs::path("/usr/bin") / tool
                                                                     : fs::path("/bin") / tool;
      fs::create_symlink(found, dir.path() / "bin" / tool);
    }
    dir.write("installed", joinedLines({"make", "cmake"}, "\n"));
  }
  void standIn(const std::string& name, const std::string& body) {
    const fs::path file = dir.path() / "bin" / name;
    dir.write("bin/" + name, "#!/bin/sh\n" + body + "\n");
    ::chmod(file.c_str(), 0755);
  }
  nox::testing::CommandResult run() {
    return runCommand("env -i PATH=" + shellQuoted(dir.path() / "bin") + " /bin/sh " +
                      shellQuoted(kScript) + " --installed installed play 2>&1");
  }
  nox::testing::TempDir dir;
};

TEST_F(DepsInstall, RootInstallsWithAptGet) {
  standIn("id", "echo 0");
  standIn("apt-get", "echo \"apt-get $*\" >>asked");
  const auto r = run();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("needs these Debian packages: g++ libncurses-dev"), std::string::npos)
      << r.output;
  EXPECT_EQ(dir.read("asked"), "apt-get install -y g++ libncurses-dev\n");
}

TEST_F(DepsInstall, AUserWithSudoInstallsThroughIt) {
  standIn("id", "echo 1000");
  standIn("sudo", "echo \"sudo $*\" >>asked");
  const auto r = run();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(dir.read("asked"),
            "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y g++ libncurses-dev\n");
}

// A stale or missing package list: the first install fails, the lists are
// fetched and it is tried again.
TEST_F(DepsInstall, AFailedInstallFetchesTheListsAndRetries) {
  standIn("id", "echo 0");
  standIn("apt-get",
          "echo \"apt-get $*\" >>asked; [ \"$1\" = update ] || [ -f updated ] || "
          "{ : >updated; exit 100; }");
  const auto r = run();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(dir.read("asked"),
            "apt-get install -y g++ libncurses-dev\napt-get update\n"
            "apt-get install -y g++ libncurses-dev\n");
}

TEST_F(DepsInstall, WithoutRootOrSudoItPrintsTheLineAndStops) {
  standIn("id", "echo 1000");
  const auto r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("  apt-get install -y g++ libncurses-dev\n"), std::string::npos)
      << r.output;
  EXPECT_FALSE(dir.exists("asked"));
}

TEST(DepsScriptUsage, AnUnknownTargetIsAUsageError) {
  const auto r = runCommand(shellQuoted(kScript) + " --list nosuch 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("usage:"), std::string::npos);
}

}  // namespace
