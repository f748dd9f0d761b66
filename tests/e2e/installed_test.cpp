// The installed programs, run the way BBS packages run a native door: on a
// pseudo-terminal left cooked (as WWIV leaves it) or raw with the door as the
// session leader (as Envy does), with drop files as those packages write them.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/door_fixture.h"
#include "tests/support/installed_door.h"
#include "tests/support/pty_door.h"
#include "tests/support/run_command.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using nox::testing::bytesOf;
using nox::testing::CommandResult;
using nox::testing::joinedLines;
using nox::testing::runCommand;
using nox::testing::shellQuoted;
using nox::testing::writeBytes;

// One install for the whole test program, into a prefix of its own.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = nox::testing::installedDoor(fs::path(NOXMAN_BINARY).parent_path()).prefix;
  }
  void SetUp() override {
    const auto& install = nox::testing::installedDoor(fs::path(NOXMAN_BINARY).parent_path());
    ASSERT_EQ(install.status, 0) << install.log;
  }

  static fs::path prefix_;
};

fs::path Installed::prefix_;

TEST_F(Installed, EveryFileLandsUnderThePrefix) {
  for (const char* program : {"bin/noxman", "bin/noxsetup", "bin/noxman-node"}) {
    EXPECT_EQ(::access((prefix_ / program).c_str(), X_OK), 0) << program;
  }
  EXPECT_EQ(bytesOf(prefix_ / "share/noxman/nox.dat"), bytesOf(NOX_SOURCE_DIR "/data/nox.dat"));
  EXPECT_EQ(bytesOf(prefix_ / "share/noxman/nox.txt"), bytesOf(NOX_SOURCE_DIR "/data/nox.txt"));
  // Each page names the directories of this install, not of another prefix,
  // and its examples run the programs by their full paths, as root must.
  const struct {
    const char* page;
    const char* title;
    std::vector<std::string> named;
  } pages[] = {{"noxman.6.gz",
                ".TH NOXMAN 6 ",
                {(prefix_ / "share/noxman/").string(), (prefix_ / "bin/noxman LOCAL").string(),
                 (prefix_ / "bin/noxsetup").string()}},
               {"noxman-node.6.gz",
                ".TH NOXMAN-NODE 6 ",
                {(prefix_ / "bin/noxman").string(), (prefix_ / "bin/noxsetup").string()}},
               {"noxsetup.6.gz", ".TH NOXSETUP 6 ", {(prefix_ / "bin/noxsetup").string()}}};
  for (const auto& p : pages) {
    const CommandResult text =
        runCommand("gzip -dc " + shellQuoted(prefix_ / "share/man/man6" / p.page));
    EXPECT_EQ(text.status, 0) << p.page;
    EXPECT_NE(text.output.find(p.title), std::string::npos) << p.page;
    for (const std::string& named : p.named) {
      EXPECT_NE(text.output.find(named), std::string::npos) << p.page << " lacks " << named;
    }
    EXPECT_FALSE(std::regex_search(text.output, std::regex("@[A-Za-z_]+@")))
        << p.page << " has a placeholder left";
  }
  // Synchronet's installer runs the wrapper of this install.
  const std::string installer = bytesOf(prefix_ / "share/noxman/install-xtrn.ini");
  EXPECT_NE(
      installer.find("\ncmd = " + (prefix_ / "bin/noxman-node").string() + " --dropfile=%f . %#\n"),
      std::string::npos)
      << installer;
  EXPECT_EQ(installer.find('@'), std::string::npos) << installer;
}

TEST_F(Installed, NoxmanWithoutArgumentsKeepsItsThreeLines) {
  const CommandResult r = runCommand(shellQuoted(prefix_ / "bin/noxman") + " </dev/null 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, "\nInvalid command line parameters.\n\n");
}

struct BbsCase {
  const char* name;
  nox::testing::LineSetUp line;
  bool underSessionLeader;
  std::string setupChoice;
  std::string dropFileName;
  std::string dropFile;
  std::string caller;
};

// WWIV: its DORINFO1.DEF, LF line ends; the door under a session leader on a
// cooked line.
BbsCase wwivCase() {
  return {"WWIV",
          nox::testing::LineSetUp::cooked,
          true,
          "5",
          "dorinfo1.def",
          joinedLines({"Test BBS", "Sy", "Op", "COM1", "38400 BAUD,N,8,1", "0", "Ada", "Lovelace",
                       "London", "1", "100", "45", "-1"},
                      "\n"),
          "Ada Lovelace"};
}

// Envy: door.sys in lower case with CR LF; the door itself leads the session
// on a raw line.
BbsCase envyCase() {
  return {"Envy",
          nox::testing::LineSetUp::raw,
          false,
          "3",
          "door.sys",
          joinedLines({"COM1:",     "38400",      "8",        "1",  "38400",
                       "Y",         "N",          "Y",        "Y",  "Grace Hopper",
                       "Arlington", "555-0100",   "555-0101", "",   "100",
                       "1",         "12-01-2025", "3600",     "60", "GR",
                       "25",        "N",          "",         "",   "",
                       "",          "",           "",         "",   "",
                       ""},
                      "\r\n"),
          "Grace Hopper"};
}

// The DOOR32.SYS both packages write for a telnet caller they run on the
// pty: comm type 0 with a handle, which the door must not take as local.
BbsCase wwivDoor32Case() {
  return {"WWIVDoor32",
          nox::testing::LineSetUp::cooked,
          true,
          "6",
          "door32.sys",
          joinedLines({"0", "6", "38400", "WWIV 5.9.0", "14", "Test Wtimethree", "WTIMETHREE", "10",
                       "480", "1", "1"},
                      "\n"),
          "WTIMETHREE"};
}

BbsCase envyDoor32Case() {
  return {"EnvyDoor32",
          nox::testing::LineSetUp::raw,
          false,
          "6",
          "door32.sys",
          joinedLines({"0", "4", "38400", "Envy 0.1-6c10b02", "12", "Test Kate", "kate", "10",
                       "120", "1", "1"},
                      "\r\n"),
          "kate"};
}

class BehindABbs : public Installed, public ::testing::WithParamInterface<BbsCase> {
 protected:
  // A door directory as the README lays it out: the starter files, noxsetup
  // answered for this BBS in the door directory (its board.txt counts) and in
  // node 1's directory (its Nox.cfg names node 1's drop file).
  void prepareDoorDirectory() {
    for (const auto& entry : fs::directory_iterator(prefix_ / "share/noxman")) {
      fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    }
    const BbsCase& c = GetParam();
    const fs::path node = dir.path() / "node1";
    fs::create_directory(node);
    writeBytes(node / c.dropFileName, c.dropFile);
    const std::vector<std::string> answers = {c.setupChoice,
                                              "Test BBS",
                                              "Sy",
                                              "Op",
                                              (node / c.dropFileName).string(),
                                              (dir.path() / "color.ans").string(),
                                              (dir.path() / "mono.asc").string(),
                                              "NO",
                                              "N",
                                              "U"};
    writeBytes(dir.path() / "answers", joinedLines(answers, "\n"));
    for (const fs::path& where : {dir.path(), node}) {
      const CommandResult setup =
          runCommand("cd " + shellQuoted(where) + " && " + shellQuoted(prefix_ / "bin/noxsetup") +
                     " <" + shellQuoted(dir.path() / "answers") + " 2>&1");
      ASSERT_EQ(setup.status, 0) << setup.output;
    }
    fs::remove(dir.path() / "answers");
  }

  nox::testing::TempDir dir;
};

TEST_P(BehindABbs, TheCallerGetsCrLfWithoutEchoAndAHangUpSavesTheVisit) {
  const BbsCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(prepareDoorDirectory());
  // Through the installed wrapper, with the bare PATH a BBS often gives, an
  // option for the door and the extra arguments Magicka appends.
  nox::testing::PtyDoor door(dir.path() / "node1",
                             {"/usr/bin/env",
                              {"-i", "PATH=/usr/bin:/bin", (prefix_ / "bin/noxman-node").string(),
                               "--charset=cp437", dir.path().string(), "1", "1", "4"},
                              {},
                              true,
                              c.line,
                              c.underSessionLeader});
  ASSERT_GT(door.pid(), 0);

  const bool admitted = door.waitForAnswering("Nox Bucks = $1,000", "to continue...", "\r", 15'000);
  const std::string seen = door.received();
  const termios t = door.lineSettings();

  const auto hangUp = Clock::now();
  ::kill(door.pid(), SIGHUP);
  door.hangUp();
  const std::optional<int> ended = door.waitExit(5'000);
  const auto took = Clock::now() - hangUp;
  // As a BBS reports it: the exit status, or 128 + the signal that ended it.
  int status = -1;
  if (!ended.has_value()) {
    ADD_FAILURE() << "the door was still running 5 s after the hang-up";
  } else {
    status = WIFEXITED(*ended) ? WEXITSTATUS(*ended) : 128 + WTERMSIG(*ended);
  }
  const std::string errors = door.errors();

  ASSERT_TRUE(admitted) << seen;
  EXPECT_NE(seen.find(c.caller), std::string::npos);
  // The door's own CR LF, untouched by the line discipline.
  EXPECT_EQ(seen.find("\r\r\n"), std::string::npos);
  for (std::size_t at = seen.find('\n'); at != std::string::npos; at = seen.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && seen[at - 1] == '\r') << "bare LF at byte " << at;
  }
  // No echo, no line editing, no CR-to-NL for the caller's keys.
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_EQ(t.c_iflag & ICRNL, 0u);
  EXPECT_FALSE((t.c_oflag & OPOST) && (t.c_oflag & ONLCR));

  EXPECT_EQ(status, 0);
  EXPECT_LT(took, 5s);
  EXPECT_EQ(errors, "");
  const std::string players = bytesOf(dir.path() / "nox.dat");
  EXPECT_NE(players.find("\"" + c.caller + "\","), std::string::npos) << players;
  EXPECT_TRUE(fs::exists(dir.path() / "color.ans"));
  EXPECT_TRUE(fs::exists(dir.path() / "mono.asc"));
  std::printf(
      "[ %s ] the door ended %lld ms after the hang-up\n", c.name,
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

INSTANTIATE_TEST_SUITE_P(Packages, BehindABbs,
                         ::testing::Values(wwivCase(), envyCase(), wwivDoor32Case(),
                                           envyDoor32Case()),
                         [](const ::testing::TestParamInfo<BbsCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
