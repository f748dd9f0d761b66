#include <gtest/gtest.h>

#include <filesystem>

#include "records/records_fixture.h"

namespace nox {
namespace {

// The fixtures under records/testdata were worked out by hand from the byte
// tables of the two bulletins, not produced by this code.
std::string fixture(const std::string& name) {
  return testing::bytesOf(std::string(NOX_SOURCE_DIR) + "/records/testdata/" + name);
}

class BulletinsTest : public RecordsTest {
 protected:
  // Scores as the file's texts give them.
  void table(const PlayerRecord& champion, const std::vector<PlayerRecord>& players) {
    r.table = PlayerTable{};
    r.table.slot(1) = entryOf(champion);
    for (const PlayerRecord& p : players) r.table.slot(++r.table.lastSlot) = entryOf(p);
  }
  void writeBulletins() { writeBulletinFiles(r.table, paths); }
  void expectFixture(const std::string& name) {
    writeBulletins();
    EXPECT_EQ(dir.read("nox.ans"), fixture(name + ".ans")) << name;
    EXPECT_EQ(dir.read("nox.asc"), fixture(name + ".asc")) << name;
  }
  BulletinPaths paths{path("nox.ans"), path("nox.asc")};
};

TEST_F(BulletinsTest, ThreePlayers) {
  table({"CHAMP ONE", "03-01-1990", " 5250"}, {{"JOHN SMITH", "03-14-1990", " 12500"},
                                               {"Mary Jones", "03-15-1990", " 1250"},
                                               {"BOB", "03-02-1990", " 900"}});
  expectFixture("three");
}

TEST_F(BulletinsTest, TenPlayersWithLongNamesAndAFall) {
  std::vector<PlayerRecord> players;
  for (int i = 1; i <= 8; ++i) {
    players.push_back(
        {withNumber("P", i), withNumber("03-0", i) + "-1990", withNumber(" ", 100000 - i * 7000)});
  }
  players.push_back({"A NAME MUCH LONGER THAN THE COLUMNS ARE", "03-09-1990", " 0"});
  players.push_back({"LAST", "03-10-1990", "-1250"});
  players.push_back({"ELEVENTH", "03-11-1990", "-5000"});  // beyond the ten places
  table({"A CHAMPION WITH A VERY LONG NAME INDEED OF FIFTY", "03-01-1990", " 1234567"}, players);
  expectFixture("ten");
}

TEST_F(BulletinsTest, EmptyChampion) {
  table({"", "03-01-1990", ""}, {});
  expectFixture("empty_champion");
}

TEST_F(BulletinsTest, NegativeScores) {
  table({"LOSER", "03-01-1990", "-300"}, {{"DOWN", "03-05-1990", "-1234567"}});
  expectFixture("negative");
}

// The champion line keeps its length, so the box's right border stays put.
TEST_F(BulletinsTest, ChampionLineIsAlways120Bytes) {
  for (const char* name :
       {"", "X", "CHAMP ONE", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ"}) {
    for (const char* score : {"", " 5", " 5250", "-1250", " 12345678"}) {
      table({name, "03-01-1990", score}, {});
      writeBulletins();
      const std::string colour = dir.read("nox.ans");
      std::size_t start = 0;
      for (int line = 1; line < 6; ++line) start = colour.find("\r\n", start) + 2;
      EXPECT_EQ(colour.find("\r\n", start) - start, 120u) << name << score;
    }
  }
}

TEST_F(BulletinsTest, UnwritablePathFailsAndLeavesTheSavedFileWhole) {
  givenPlayers({{"ANN", "03-02-1990", " 1500"}});
  r.load();
  r.admit();
  r.save();
  const std::string saved = fileBytes();
  dir.write("nox.asc", "old mono");
  paths.colour = path("no such dir/nox.ans");
  EXPECT_EQ(failureOf([&] { writeBulletins(); }), 76);
  EXPECT_EQ(dir.read("nox.asc"), "old mono") << "the mono bulletin waits for the colour one";
  EXPECT_EQ(fileBytes(), saved);
  paths.colour = "";
  EXPECT_EQ(failureOf([&] { writeBulletins(); }), 64);
}

// The save writes the bulletins itself, from the table it has just written
// under the lock: a player another node saved (or a sysop removed) meanwhile
// is in them as in nox.dat. Given no bulletins (as a door started with
// LOCAL gives) it writes none.
TEST_F(BulletinsTest, TheSaveWritesThemFromTheTableItSaved) {
  for (const bool local : {false, true}) {
    SCOPED_TRACE(local ? "LOCAL" : "NOX.CFG");
    std::remove(paths.colour.c_str());
    std::remove(paths.mono.c_str());
    r.bulletins = local ? std::nullopt : std::optional<BulletinPaths>(paths);
    givenPlayers({{"JOHN SMITH", "03-02-1990", " 1500"}});
    r.load();
    r.admit();
    givenPlayers(
        {{"JOHN SMITH", "03-02-1990", " 1500"}, {"SAVED MEANWHILE", "03-15-1990", " 900"}});
    r.player.score = 1200;
    r.save();
    EXPECT_EQ(r.file.saved(), true);
    if (local) {
      EXPECT_FALSE(dir.exists("nox.ans"));
      EXPECT_FALSE(dir.exists("nox.asc"));
      continue;
    }
    const std::string mono = dir.read("nox.asc");
    EXPECT_NE(mono.find(" 1. JOHN SMITH"), std::string::npos) << mono;
    EXPECT_NE(mono.find(" 2. SAVED MEANWHILE"), std::string::npos) << mono;
    EXPECT_NE(dir.read("nox.ans").find("SAVED MEANWHILE"), std::string::npos);
  }
}

}  // namespace
}  // namespace nox
