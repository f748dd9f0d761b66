#include "door/maintenance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "door/options.h"
#include "door/presence.h"
#include "files/file_lock.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int status;
  std::string out, err;
};

Ran run(int (*command)(const MaintenanceCall&), std::vector<std::string> args) {
  std::ostringstream out, err;
  testing::FakeClock clock;  // a wait for a lock held elsewhere costs no time
  const int status = command(MaintenanceCall{std::move(args), out, err, clock});
  return {status, out.str(), err.str()};
}

// Every file of the directory, byte for byte.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), dir).string()] = testing::bytesOf(entry.path());
  }
  return files;
}

// A door directory whose nox.dat is out of rank order, as a hand edit leaves it.
class MaintenanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory("text");
    dir.write(
        "Nox.cfg",
        "Test BBS\r\nSy\r\nOp\r\nDOOR.SYS\r\ntext/noxc.ans\r\ntext/noxm.asc\r\nNO\r\nN\r\nU\r\n");
    dir.write("nox.dat",
              "\"OLD CHAMP\",\"12-01-2026\",\" 4000\"\r\n"
              "\"Ada Lovelace\",\"12-20-2026\",\" 1500\"\r\n"
              "\"BOB\",\"12-19-2026\",\" 2500\"\r\n"
              "\"Cy\",\"12-18-2026\",\"-50\"\r\n");
  }
  std::vector<std::string> monoLines() const {
    std::vector<std::string> lines;
    std::istringstream text(dir.read("text/noxm.asc"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  testing::TempDir dir;
};

TEST_F(MaintenanceTest, ScoresPrintTheChampionAndTheBoardRankedAndChangeNothing) {
  const auto before = filesIn(dir.path());
  const Ran r = run(printScores, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "Last month's champion: \"OLD CHAMP\" with $4,000, crowned 12-01-2026\n"
            "\n"
            "                              NOX Scores\n"
            "                       _______________________\n"
            "        Name                    Score          Last Played\n"
            " 1. BOB                           $2,500        12-19-2026\n"
            " 2. Ada Lovelace                  $1,500        12-20-2026\n"
            " 3. Cy                              -$50        12-18-2026\n");
  EXPECT_EQ(filesIn(dir.path()), before);
}

// The board is nox.dat's alone: no Nox.cfg is needed beside it, and a
// configuration named is still read.
TEST_F(MaintenanceTest, ScoresNeedNoConfigurationAndTellAChampionNotYetCrowned) {
  fs::remove("Nox.cfg");
  dir.write("nox.dat", "\"\",\"\",\"\"\r\n\"Ada\",\"12-20-2026\",\" 1500\"\r\n");
  const Ran r = run(printScores, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("Last month's champion: none yet\n\n")) << r.out;
  EXPECT_NE(r.out.find(" 1. Ada "), std::string::npos) << r.out;
  const Ran named = run(printScores, {"Nox.cfg"});
  EXPECT_EQ(named.status, kMaintenanceFailed);
  EXPECT_NE(named.err.find("error 53 (file not found)"), std::string::npos) << named.err;
}

TEST_F(MaintenanceTest, BulletinsAreWrittenRankedFromTheFile) {
  const Ran r = run(rewriteBulletins, {"nox.cfg"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Bulletins written: text/noxc.ans, text/noxm.asc\n");
  const std::vector<std::string> mono = monoLines();
  ASSERT_EQ(mono.size(), 17u);
  EXPECT_TRUE(mono[4].find("OLD CHAMP with $4,000") != std::string::npos) << mono[4];
  EXPECT_TRUE(mono[6].starts_with(" 1. BOB ")) << mono[6];
  EXPECT_TRUE(mono[7].starts_with(" 2. Ada Lovelace ")) << mono[7];
  const std::string colour = dir.read("text/noxc.ans");
  EXPECT_EQ(std::count(colour.begin(), colour.end(), '\n'), 19);
}

TEST_F(MaintenanceTest, RemovingMatchesAsTheAdmissionDoesAndKeepsEveryoneElse) {
  const Ran r = run(removePlayer, {"ada LOVELACE"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Removed \"Ada Lovelace\" ($1,500, last played 12-20-2026) from nox.dat\n"
            "Bulletins written: text/noxc.ans, text/noxm.asc\n");
  EXPECT_EQ(dir.read("nox.dat"),
            "\"OLD CHAMP\",\"12-01-2026\",\" 4000\"\r\n"
            "\"BOB\",\"12-19-2026\",\" 2500\"\r\n"
            "\"Cy\",\"12-18-2026\",\"-50\"\r\n");
  const std::vector<std::string> mono = monoLines();
  ASSERT_EQ(mono.size(), 17u);
  EXPECT_TRUE(mono[7].starts_with(" 2. Cy ")) << mono[7];
  EXPECT_EQ(dir.read("text/noxm.asc").find("Ada"), std::string::npos);
}

TEST_F(MaintenanceTest, EveryRowOfTheNameGoesButNeverTheChampionRow) {
  dir.write("nox.dat",
            "\"BOB\",\"12-01-2026\",\" 4000\"\r\n"
            "\"Bob\",\"12-20-2026\",\" 1500\"\r\n"
            "\"Cy\",\"12-18-2026\",\" 900\"\r\n"
            "\"BOB\",\"12-19-2026\",\" 800\"\r\n");
  const Ran r = run(removePlayer, {"bob"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Removed \"Bob\" ($1,500"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Removed \"BOB\" ($800"), std::string::npos) << r.out;
  EXPECT_EQ(dir.read("nox.dat"),
            "\"BOB\",\"12-01-2026\",\" 4000\"\r\n\"Cy\",\"12-18-2026\",\" 900\"\r\n");
}

struct FailureCase {
  const char* what;
  std::function<void(const testing::TempDir&)> arrange;
  int (*command)(const MaintenanceCall&);
  std::vector<std::string> args;
  int status;
  std::string message;  // a part of what standard error says; % stands for the door directory
};

TEST_F(MaintenanceTest, EveryFailureSaysWhyAndWritesNothing) {
  const auto none = [](const testing::TempDir&) {};
  const FailureCase cases[] = {
      {"unknown name",
       none,
       removePlayer,
       {"Nobody"},
       kNoSuchPlayer,
       "no player \"Nobody\" in nox.dat; nothing was changed"},
      {"the champion is no player",
       none,
       removePlayer,
       {"old champ"},
       kNoSuchPlayer,
       "no player \"old champ\""},
      {"no name",
       none,
       removePlayer,
       {},
       2,
       "usage: noxman --remove-player NAME [CFG]\n"
       "Try 'noxman --help'\n"},
      {"a name of two words unquoted",
       none,
       removePlayer,
       {"Ada", "Lovelace"},
       2,
       "noxman: \"Lovelace\" is no file; quote a name with blanks: \"Ada Lovelace\"\n"
       "Try 'noxman --help'\n"},
      {"a name of three words unquoted",
       none,
       removePlayer,
       {"Ada", "King", "Lovelace"},
       2,
       "noxman: quote a name with blanks: \"Ada King Lovelace\"\n"},
      {"a quoted name and a configuration that is not there",
       none,
       removePlayer,
       {"Ada Lovelace", "node9/Nox.cfg"},
       kMaintenanceFailed,
       "error 76 (path not found)"},
      {"too many words for the board",
       none,
       printScores,
       {"Nox.cfg", "x"},
       2,
       "usage: noxman --scores [CFG]"},
      {"too many words",
       none,
       rewriteBulletins,
       {"Nox.cfg", "more"},
       2,
       "usage: noxman --bulletins [CFG]"},
      {"no configuration",
       none,
       printScores,
       {"node9/Nox.cfg"},
       kMaintenanceFailed,
       "error 76 (path not found): open for reading \"%/node9/Nox.cfg\""},
      {"no player file",
       [](const testing::TempDir&) { fs::remove("nox.dat"); },
       removePlayer,
       {"Cy"},
       kMaintenanceFailed,
       "error 53 (file not found): open for reading \"%/nox.dat\""},
      {"bulletin directory gone",
       [](const testing::TempDir&) { fs::remove("text"); },
       removePlayer,
       {"Cy"},
       kMaintenanceFailed,
       "error 76 (path not found): create a temporary file beside \"%/text/noxc.ans\": No such "
       "file or directory; nothing was changed"},
      {"bulletin path is a directory",
       [](const testing::TempDir&) { fs::create_directory("text/noxm.asc"); },
       rewriteBulletins,
       {},
       kMaintenanceFailed,
       "error 75"},
      {"cut short",
       [](const testing::TempDir& d) { d.write("nox.dat", "\"A\",\"1"); },
       printScores,
       {},
       kMaintenanceFailed,
       "error 62"},
  };
  for (const FailureCase& c : cases) {
    c.arrange(dir);
    const auto before = filesIn(dir.path());
    const Ran r = run(c.command, c.args);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    std::string message = c.message;
    if (const std::size_t at = message.find('%'); at != std::string::npos) {
      message.replace(at, 1, dir.path().string());
    }
    EXPECT_NE(r.err.find(message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(filesIn(dir.path()), before) << c.what;
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
    SetUp();
  }
}

// A node's save holds the lock: the command gives up after its patience.
TEST_F(MaintenanceTest, ALockHeldElsewhereIsReportedAndNothingChanges) {
  const auto before = filesIn(dir.path());
  SystemClock clock;  // patience 0: it never waits
  const FileLock saving("nox.dat", LockUse::write, patientWait(clock, 0));
  ASSERT_TRUE(saving.held());
  for (auto* command : {printScores, rewriteBulletins, removePlayer}) {
    const Ran r = run(command, command == removePlayer ? std::vector<std::string>{"Cy"}
                                                       : std::vector<std::string>{});
    EXPECT_EQ(r.status, kPlayerFileLocked);
    EXPECT_NE(r.err.find("nox.dat stayed locked by "), std::string::npos) << r.err;
  }
  EXPECT_EQ(filesIn(dir.path()), before);
}

// Visits recorded as running doors record them; the clock is the one --who reads.
class VisitsTest : public MaintenanceTest {
 protected:
  void playing(const std::string& node, const std::string& name, long pid, int watchers = 0) {
    SystemClock clock;
    // Far from the next minute: the minutes shown are the minutes recorded.
    const VisitRecord record{node, name,    42, clock.monotonicMs() + 50'000, "12-20-2026 21:30:05",
                             pid,  watchers};
    held.push_back(Presence(true, patientWait(clock, 0)).enter(record));
  }
  std::vector<LiveFile> held;
};

TEST_F(VisitsTest, WhoListsTheVisitsRunningByNode) {
  const Ran none = run(listVisits, {});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, "Nobody is playing now.\n");
  EXPECT_FALSE(fs::exists(kPresenceDirName)) << "a look makes nothing";

  playing("10", "BOB", 4711, 1);
  playing("2", "Ada Lovelace", 815, 2);
  playing("", "Cy", 99);
  // A door that was killed left its record behind.
  dir.write(std::string(kPresenceDirName) + "/123", "node 3\nname Ghost\npid 123\n");
  const Ran r = run(listVisits, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Node  Minutes left  Since                Process  Watched  Name\n"
            "2               42  12-20-2026 21:30:05      815  yes, 2   \"Ada Lovelace\"\n"
            "10              42  12-20-2026 21:30:05     4711  yes      \"BOB\"\n"
            "?               42  12-20-2026 21:30:05       99  no       \"Cy\"\n");
  EXPECT_FALSE(fs::exists(std::string(kPresenceDirName) + "/123"));
  EXPECT_EQ(run(listVisits, {"Nox.cfg"}).status, kUsageStatus);
}

TEST_F(VisitsTest, APlayerOnLineIsNotRemoved) {
  playing("2", "Ada Lovelace", 815);
  playing("", "Cy", 99);
  const auto before = filesIn(dir.path());
  struct Case {
    const char* name;
    std::string message;
  };
  const Case cases[] = {
      {"ADA lovelace", "noxman: \"ADA lovelace\" is playing on node 2 now; nothing was changed\n"},
      {"cy", "noxman: \"cy\" is playing on another node now; nothing was changed\n"},
  };
  for (const Case& c : cases) {
    const Ran r = run(removePlayer, {c.name});
    EXPECT_EQ(r.status, kPlayerOnLine) << c.name;
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(filesIn(dir.path()), before);
  // A player who is not on line goes as ever.
  EXPECT_EQ(run(removePlayer, {"bob"}).status, 0);
  held.clear();
  EXPECT_EQ(run(removePlayer, {"cy"}).status, 0) << "the visit has ended";
}

// A look held elsewhere: the command gives up after its patience.
TEST_F(VisitsTest, RecordsLockedElsewhereAreReportedAndNothingChanges) {
  SystemClock clock;
  const Presence looking(true, patientWait(clock, 0));
  const auto before = filesIn(dir.path());
  const Ran who = run(listVisits, {});
  EXPECT_EQ(who.status, kPlayerFileLocked);
  EXPECT_NE(who.err.find("noxman: nox.who stayed locked by "), std::string::npos) << who.err;
  const Ran remove = run(removePlayer, {"bob"});
  EXPECT_EQ(remove.status, kPlayerFileLocked);
  EXPECT_NE(remove.err.find("; nothing was changed. Try again."), std::string::npos) << remove.err;
  EXPECT_EQ(filesIn(dir.path()), before);
}

}  // namespace
}  // namespace nox
