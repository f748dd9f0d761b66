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

// One set of installed packages with the exact output expected for each target: one name a line in
// the script's own order, or nothing when no package is missing.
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
  // This file takes the place of the machine's package list, so the result does not depend on the
  // host. Its name is relative, so the command has to run with dir as its working directory.
  dir.write("installed", joinedLines(c.installed, "\n"));
  // The first pair fixes the element type; the second is only braces and takes that type over.
  for (const auto& [target, expected] : {std::pair{"play", c.forPlay}, {"test", c.forTest}}) {
    const auto r = runCommand(shellQuoted(kScript) + " --list --installed installed " + target);
    EXPECT_EQ(r.status, 0) << target;
    EXPECT_EQ(r.output, expected) << target;
  }
}

const std::vector<std::string> kEverything = {
    "g++",          "cmake",    "make",        "pkgconf", "libncurses-dev", "libsodium-dev",
    "libgtest-dev", "faketime", "ninja-build", "ccache",  "binkd"};

INSTANTIATE_TEST_SUITE_P(
    Lists, DepsScript,
    ::testing::Values(
        ListCase{
            "bareSystem",
            {"bash", "coreutils"},
            "g++\ncmake\nmake\npkgconf\nlibncurses-dev\nlibsodium-dev\n",
            "g++\ncmake\nmake\npkgconf\nlibncurses-dev\nlibsodium-dev\nlibgtest-dev\nfaketime\n"
            "ninja-build\nccache\nbinkd\n"},
        ListCase{"readyToPlay",
                 {"make", "cmake", "g++", "pkgconf", "libncurses-dev", "libsodium-dev"},
                 "",
                 "libgtest-dev\nfaketime\nninja-build\nccache\nbinkd\n"},
        ListCase{"everything", kEverything, "", ""},
        // Names that only begin or end like a wanted one are other packages.
        ListCase{"nearNames",
                 {"g++-12", "cmake-data", "libncurses6", "libsodium23", "libgtest-dev",
                  "make-guile", "pkgconf", "binkd-doc"},
                 "g++\ncmake\nmake\nlibncurses-dev\nlibsodium-dev\n",
                 "g++\ncmake\nmake\nlibncurses-dev\nlibsodium-dev\nfaketime\nninja-build\nccache\n"
                 "binkd\n"}),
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
  // An apt-get that records each call, with the front end it was given, and
  // fails the steps matching failsBeforeUpdate until an update has run; a
  // broken one fails every install. Installs print dpkg's lines on stdout.
  void aptGet(const std::string& failsBeforeUpdate, bool broken = false) {
    standIn("apt-get",
            "echo \"${DEBIAN_FRONTEND:+$DEBIAN_FRONTEND: }apt-get $*\" >>asked\n"
            "[ \"$2\" = update ] && { : >updated; exit 0; }\n"
            "case $2 in " +
                failsBeforeUpdate +
                ") [ -f updated ] || { echo \"E: no list for $2\" >&2; exit 100; } ;; esac\n" +
                (broken ? "[ \"$2\" = -y ] && { echo 'The following packages have unmet "
                          "dependencies:'; echo 'E: Unable to correct problems' >&2; exit 100; }\n"
                        : "") +
                "[ \"$2\" = -y ] && printf 'Unpacking g++ (12)\\nSetting up g++ (12)\\n"
                "Setting up libncurses-dev (6)\\n'\nexit 0");
  }
  nox::testing::CommandResult run() {
    return runCommand("env -i PATH=" + shellQuoted(dir.path() / "bin") + " /bin/sh " +
                      shellQuoted(kScript) + " --installed installed play 2>&1");
  }
  nox::testing::TempDir dir;
};

const std::string kSimulate =
    "apt-get -qq --simulate install g++ pkgconf libncurses-dev libsodium-dev\n";
const std::string kUpdate = "noninteractive: apt-get -qq update\n";
const std::string kInstall =
    "noninteractive: apt-get -qq -y --no-install-recommends install g++ pkgconf libncurses-dev "
    "libsodium-dev\n";
const std::string kLastResort =
    "  apt-get update && apt-get install -y --no-install-recommends g++ pkgconf libncurses-dev "
    "libsodium-dev\n";

struct RootCase {
  const char* name;
  std::string failsBeforeUpdate;  // a case pattern of apt-get's second word
  bool broken;
  std::string asked;
  int status;
  std::vector<std::string> shown;
  std::vector<std::string> notShown;
};

class DepsAsRoot : public DepsInstall, public ::testing::WithParamInterface<RootCase> {};

TEST_P(DepsAsRoot, FetchesListsOnlyWhenNeededAndKeepsDpkgQuiet) {
  const RootCase& c = GetParam();
  standIn("id", "echo 0");
  aptGet(c.failsBeforeUpdate, c.broken);
  const auto r = run();
  EXPECT_EQ(r.status, c.status) << r.output;
  EXPECT_EQ(dir.read("asked"), c.asked);
  EXPECT_NE(
      r.output.find(
          "make play needs these Debian packages: g++ pkgconf libncurses-dev libsodium-dev\n"),
      std::string::npos)
      << r.output;
  for (const std::string& text : c.shown) EXPECT_NE(r.output.find(text), std::string::npos) << text;
  for (const std::string& text : c.notShown) {
    EXPECT_EQ(r.output.find(text), std::string::npos) << text << " in\n" << r.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DepsAsRoot,
    ::testing::Values(
        RootCase{
            "ready",
            "never",
            false,
            kSimulate + kInstall,
            0,
            {"Installed g++ pkgconf libncurses-dev libsodium-dev: 2 packages set up in all.\n"},
            {"Unpacking", "Fetching", "update"}},
        // A fresh system: no lists, so nothing is found before an update.
        RootCase{"none",
                 "--simulate|-y",
                 false,
                 kSimulate + kUpdate + kInstall,
                 0,
                 {"Fetching the package lists (apt-get update)...\n", "Installed g++"},
                 {"Unpacking", "E: no list"}},
        // Lists that name files the mirror no longer has: the install fails
        // once, the lists are fetched, and it is tried again.
        RootCase{"stale",
                 "-y",
                 false,
                 kSimulate + kInstall + kUpdate + kInstall,
                 0,
                 {"Fetching the package lists", "Installed g++"},
                 {"Unpacking"}},
        // What apt says on stdout and stderr when it cannot is all shown.
        RootCase{
            "broken",
            "never",
            true,
            kSimulate + kInstall + kUpdate + kInstall,
            1,
            {"The following packages have unmet dependencies:", "E: Unable to correct problems",
             "Could not install them; as root run:\n" + kLastResort},
            {"Installed"}}),
    [](const ::testing::TestParamInfo<RootCase>& p) { return std::string(p.param.name); });

TEST_F(DepsInstall, AUserWithSudoInstallsThroughIt) {
  standIn("id", "echo 1000");
  standIn("sudo", "echo \"sudo $*\" >>asked; exec \"$@\"");
  aptGet("never");
  const auto r = run();
  EXPECT_EQ(r.status, 0) << r.output;
  // The simulation needs no root; the install does.
  EXPECT_EQ(dir.read("asked"),
            kSimulate +
                "sudo env DEBIAN_FRONTEND=noninteractive apt-get -qq -y --no-install-recommends "
                "install g++ pkgconf libncurses-dev libsodium-dev\n" +
                kInstall);
}

// Without root or sudo: the one line to run as root, with the update in
// front only where the lists would not do.
TEST_F(DepsInstall, WithoutRootOrSudoItPrintsTheLineAndStops) {
  standIn("id", "echo 1000");
  for (const auto& [failsBeforeUpdate, line] :
       {std::pair<std::string, std::string>{"never",
                                            "  apt-get install -y --no-install-recommends g++ "
                                            "pkgconf libncurses-dev libsodium-dev\n"},
        {"--simulate|-y", kLastResort}}) {
    fs::remove(dir.path() / "asked");
    aptGet(failsBeforeUpdate);
    const auto r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.output.ends_with("Install them as root, then try again:\n" + line)) << r.output;
    EXPECT_EQ(dir.read("asked"), kSimulate) << "nothing but a simulation";
  }
}

TEST(DepsScriptUsage, AnUnknownTargetIsAUsageError) {
  const auto r = nox::testing::runProgram(kScript, "--list nosuch");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("usage:"), std::string::npos);
}

}  // namespace
