#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>

#include "base/text_rules.h"
#include "records/records_fixture.h"
#include "records/saving.h"
#include "tests/support/other_user.h"

namespace nox {
namespace {

// Scores as the file's texts give them.
PlayerTable tableOf(const std::vector<std::string>& scores) {
  PlayerTable table;
  table.slot(1) = {"CHAMP", "03-01-1990", -99999};
  for (const std::string& s : scores) {
    ++table.lastSlot;
    table.slot(table.lastSlot) = {withNumber("N", table.lastSlot), "03-01-1990", scoreOfText(s)};
  }
  return table;
}

std::vector<std::string> namesOf(const PlayerTable& table) {
  std::vector<std::string> names;
  for (int s = 1; s <= table.lastSlot; ++s) names.push_back(table.slot(s).name);
  return names;
}

TEST(RankPlayers, ByValueStableAndChampionFixed) {
  struct Case {
    std::vector<std::string> scores;
    std::vector<std::string> order;  // names after ranking, champion first
  };
  const Case cases[] = {
      {{}, {"CHAMP"}},
      {{" 5"}, {"CHAMP", "N2"}},
      {{" 900", " 1000"}, {"CHAMP", "N3", "N2"}},
      {{"-5", " 0", ""}, {"CHAMP", "N3", "N4", "N2"}},
      {{" 7", " 3", " 7", " 9", " 3"}, {"CHAMP", "N5", "N2", "N4", "N3", "N6"}},
      {{" 1", " 2", " 3", " 4", " 500"}, {"CHAMP", "N6", "N5", "N4", "N3", "N2"}},
      {{"abc", " 1.5", " 1"}, {"CHAMP", "N3", "N4", "N2"}},
      {{" 1", " 1.9"}, {"CHAMP", "N2", "N3"}},  // the fraction is no part of the score
  };
  for (const Case& c : cases) {
    PlayerTable table = tableOf(c.scores);
    rankPlayers(table);
    EXPECT_EQ(namesOf(table), c.order);
  }
}

// The bubble sort must give what a stable sort by value gives, rows whole.
TEST(RankPlayers, AgreesWithAStableSortOnFullTables) {
  std::mt19937 gen(3);
  for (int round = 0; round < 100; ++round) {
    std::vector<std::string> scores;
    const int count = static_cast<int>(gen() % 51);
    for (int i = 0; i < count; ++i) scores.push_back(numberText(static_cast<int>(gen() % 21) - 10));
    PlayerTable table = tableOf(scores);
    std::vector<PlayerEntry> expected(table.rows.begin() + 2,
                                      table.rows.begin() + table.lastSlot + 1);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const PlayerEntry& a, const PlayerEntry& b) {
                       return a.score.value_or(0) > b.score.value_or(0);
                     });
    rankPlayers(table);
    for (int s = 2; s <= table.lastSlot; ++s) {
      ASSERT_EQ(table.slot(s).name, expected[s - 2].name) << "round " << round;
      ASSERT_EQ(table.slot(s).score, expected[s - 2].score);
    }
    EXPECT_EQ(table.slot(1).name, "CHAMP");
  }
}

using SaveTest = RecordsTest;

TEST_F(SaveTest, StoresTheCallerRanksAndRewrites) {
  givenPlayers({{"ANN", "03-02-1990", " 1500"},
                {"JOHN SMITH", "03-10-1990", " 1000"},
                {"BOB", "03-03-1990", " 900"}});
  r.userName = "john smith";
  r.load();
  r.admit();
  r.player.score = -250;
  r.save();
  const std::vector<PlayerRecord> expected = {{"CHAMP ONE", "03-01-1990", " 5250"},
                                              {"ANN", "03-02-1990", " 1500"},
                                              {"BOB", "03-03-1990", " 900"},
                                              {"JOHN SMITH", "03-15-1990", "-250"}};
  EXPECT_EQ(fileBytes(), playerFileText(expected));
  ASSERT_EQ(r.table.lastSlot, 4);
  EXPECT_EQ(r.table.slot(4).name, "JOHN SMITH");
}

TEST_F(SaveTest, ChampionAloneIsWrittenBackAlone) {
  givenPlayers({});
  r.load();
  r.save();  // before admission: nobody to store
  EXPECT_EQ(fileBytes(), playerFileText({{"CHAMP ONE", "03-01-1990", " 5250"}}));
}

TEST_F(SaveTest, WhatIsSavedLoadsBackTheSame) {
  givenPlayers(numberedPlayers(20));
  r.userName = "NEW ONE";
  r.load();
  r.admit();
  r.player.score = 9995;
  r.save();
  const PlayerTable saved = r.table;
  VisitRecords again = visit();
  again.load();
  ASSERT_EQ(again.table.lastSlot, saved.lastSlot);
  for (int s = 1; s <= saved.lastSlot; ++s) {
    EXPECT_EQ(again.table.slot(s).name, saved.slot(s).name);
    EXPECT_EQ(again.table.slot(s).lastPlayed, saved.slot(s).lastPlayed);
    EXPECT_EQ(again.table.slot(s).score, saved.slot(s).score);
  }
  EXPECT_EQ(again.table.slot(7).name, "NEW ONE");  // between 9996 and 9994
}

// The save writes every score as its Number text: a file the door wrote
// comes back byte for byte, and texts a sysop typed by hand take that form.
TEST_F(SaveTest, HandTypedScoresAreWrittenInTheDoorsOwnForm) {
  givenPlayers({{"ANN", "03-02-1990", "+1500"},
                {"BOB", "03-03-1990", " 12.6"},
                {"CY", "03-04-1990", "  7"},
                {"DOT", "03-05-1990", "lots"}});
  r.load();
  r.save();
  EXPECT_EQ(fileBytes(), playerFileText({{"CHAMP ONE", "03-01-1990", " 5250"},
                                         {"ANN", "03-02-1990", " 1500"},
                                         {"BOB", "03-03-1990", " 12"},
                                         {"CY", "03-04-1990", " 7"},
                                         {"DOT", "03-05-1990", " 0"}}));
  const std::string written = fileBytes();
  r.load();
  r.save();
  EXPECT_EQ(fileBytes(), written);
}

TEST_F(SaveTest, KeepsWhatAnotherNodeSavedMeanwhile) {
  givenPlayers({{"ANN", "03-02-1990", " 1500"}});
  r.load();
  r.admit();
  r.player.score = 1700;
  // Another node saved ANN's new score and a new player after our load.
  givenPlayers({{"ANN", "03-15-1990", " 2500"}, {"OTHER", "03-15-1990", " 1100"}});
  r.save();
  EXPECT_EQ(fileBytes(), playerFileText({{"CHAMP ONE", "03-01-1990", " 5250"},
                                         {"ANN", "03-15-1990", " 2500"},
                                         {"JOHN SMITH", "03-15-1990", " 1700"},
                                         {"OTHER", "03-15-1990", " 1100"}}));
}

TEST_F(SaveTest, NeverWritesMoreThanFiftyPlayers) {
  givenPlayers(numberedPlayers(49));
  r.load();
  r.admit();
  ASSERT_EQ(r.player.slot, 51);
  // Meanwhile another node's caller took the last slot.
  std::vector<PlayerRecord> others = numberedPlayers(49);
  others.push_back({"LATE", "03-15-1990", " 1000"});
  givenPlayers(others);
  r.save();
  EXPECT_EQ(fileBytes(), playerFileText([&] {
              std::vector<PlayerRecord> all = {{"CHAMP ONE", "03-01-1990", " 5250"}};
              all.insert(all.end(), others.begin(), others.end());
              return all;
            }()));
  EXPECT_TRUE(r.table.tableFull);
}

// Runs a whole visit in a child process: load, admit, play to score, save.
[[noreturn]] void visitInChild(VisitRecords node, const std::string& name, std::int32_t score,
                               int startFd) {
  int status = 1;
  try {
    node.userName = name;
    node.limit = PlayLimit::unlimited;
    node.load();
    node.admit();
    node.player.score = score;
    char go;
    (void)::read(startFd, &go, 1);  // everybody starts saving at once
    node.save();
    status = 0;
  } catch (...) {
  }
  ::_exit(status);
}

TEST_F(SaveTest, NodesSavingAtOnceKeepEveryPlayer) {
  constexpr int kNodes = 6;
  for (int round = 0; round < 5; ++round) {
    givenPlayers({{"RESIDENT", "03-01-1990", " 1234"}});
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int n = 0; n < kNodes; ++n) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(start[1]);
        visitInChild(visit(), withNumber("NODE ", n), 2000 + n, start[0]);
      }
      children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);  // releases them all
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<PlayerRecord> expected = {{"CHAMP ONE", "03-01-1990", " 5250"}};
    for (int n = kNodes - 1; n >= 0; --n) {
      expected.push_back({withNumber("NODE ", n), "03-15-1990", withNumber(" ", 2000 + n)});
    }
    expected.push_back({"RESIDENT", "03-01-1990", " 1234"});
    ASSERT_EQ(fileBytes(), playerFileText(expected)) << "round " << round;
  }
}

[[noreturn]] void saveForeverInChild(VisitRecords node) {
  node.userName = "KEEPS SAVING";
  node.limit = PlayLimit::unlimited;
  try {
    node.load();
    node.admit();
    for (std::int32_t score = 0;; ++score) {
      node.player.score = score;
      node.save();
    }
  } catch (...) {
  }
  ::_exit(1);
}

std::vector<std::string> namesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename());
  }
  return names;
}

// Killed at any moment, a save leaves a file that loads; the next save
// succeeds and takes away whatever temporary the killed one left.
TEST_F(SaveTest, AKilledSaveLeavesAFileThatLoadsAndNothingBehind) {
  givenPlayers(numberedPlayers(49));
  int leftoversSeen = 0;
  for (int round = 0; round < 30; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) saveForeverInChild(visit());
    ::usleep(static_cast<useconds_t>(500 + round * 500));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    leftoversSeen += namesIn(dir.path()).size() > 1;
    r.player = CurrentPlayer{};
    ASSERT_EQ(failureOf([&] { r.load(); }), 0) << "round " << round;
    EXPECT_GE(r.table.lastSlot, 50);
    ASSERT_EQ(failureOf([&] { r.save(); }), 0) << "round " << round;
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"nox.dat"}) << "round " << round;
  }
  std::cout << leftoversSeen << " of 30 kills left a temporary file\n";
}

// The BBS owns the door's directory; the door owns nox.dat in it.
TEST_F(SaveTest, ADirectoryTheDoorMayNotWriteStillSavesAWritableFile) {
  const std::string why = testing::whyNoOtherUsers();
  if (!why.empty()) GTEST_SKIP() << why;
  const testing::Identity door{4200, 4200, {}};
  givenPlayers({{"ANN", "03-02-1990", " 1500"}});
  ASSERT_EQ(::chown(dir.path().c_str(), 4100, 4100), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chown(path(kPlayerFileName).c_str(), door.uid, door.gid), 0);
  const int number = testing::runAs(door, [&] {
    return failureOf([&] {
      r.load();
      r.admit();
      r.player.score = 2000;
      r.save();
    });
  });
  EXPECT_EQ(number, 0);
  EXPECT_EQ(fileBytes(), playerFileText({{"CHAMP ONE", "03-01-1990", " 5250"},
                                         {"JOHN SMITH", "03-15-1990", " 2000"},
                                         {"ANN", "03-02-1990", " 1500"}}));
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"nox.dat"});
}

}  // namespace
}  // namespace nox
