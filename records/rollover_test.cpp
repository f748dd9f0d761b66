#include <gtest/gtest.h>

#include "records/records_fixture.h"

namespace nox {
namespace {

using RolloverTest = RecordsTest;

// The month is looked at as the caller is admitted: the crowned champion
// and the caller's new row go into the file in one write.
TEST_F(RolloverTest, CrownsTheLeaderWhenTheMonthOrYearChanges) {
  struct Case {
    const char* crownedOn;
    const char* today;
    bool rolls;
  };
  const Case cases[] = {
      {"03-01-1990", "03-31-1990", false},  // same month
      {"02-27-1990", "03-01-1990", true},   // next month
      {"03-01-1990", "05-10-1990", true},   // nobody played in April
      {"", "03-01-1990", true},             // a fresh install
      {"03-01-1990", "03-05-1991", true},   // a year later in the same month
      {"12-01-1990", "01-02-1991", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    const std::vector<PlayerRecord> file = {{"OLD CHAMP", c.crownedOn, " 3000"},
                                            {"LEADER", "03-01-1990", " 9000"},
                                            {"JOHN SMITH", "02-20-1990", " 400"}};
    givenFile(file);
    clock.date = c.today;
    r.limit = PlayLimit::unlimited;
    r.load();
    const Admission admission = r.admit();
    if (!c.rolls) {
      EXPECT_EQ(admission, Admission::admitted);
      EXPECT_EQ(fileBytes(), playerFileText(file));
      EXPECT_EQ(r.table.lastSlot, 3);
      EXPECT_EQ(r.player.slot, 3);
      continue;
    }
    EXPECT_EQ(admission, Admission::created) << "the caller starts again as a new player";
    EXPECT_EQ(fileBytes(),
              playerFileText({{"LEADER", c.today, " 9000"}, {"JOHN SMITH", c.today, " 1000"}}));
    EXPECT_EQ(r.table.lastSlot, 2);
    EXPECT_FALSE(r.table.tableFull);
    EXPECT_EQ(r.table.slot(1).name, "LEADER");
    EXPECT_TRUE(r.table.slot(3).name.empty());
    EXPECT_EQ(r.player.slot, 2);
    EXPECT_EQ(r.player.score, 1000);
  }
}

// A visit that saves nothing gives its row back: the new month stays begun.
TEST_F(RolloverTest, ARowGivenBackLeavesTheNewMonth) {
  givenFile({{"OLD CHAMP", "02-01-1990", " 3000"}, {"LEADER", "02-20-1990", " 9000"}});
  r.load();
  r.admit();
  EXPECT_EQ(r.file.releaseReservedRow(), RowRelease::restored);
  EXPECT_EQ(fileBytes(), playerFileText({{"LEADER", "03-15-1990", " 9000"}}));
}

// With no row to write (a caller without a usable name), the new month is
// written alone.
TEST_F(RolloverTest, NoPlayersLeavesAnEmptyChampion) {
  givenFile({{"OLD CHAMP", "02-01-1990", " 3000"}});
  r.userName = "";
  r.load();
  EXPECT_EQ(r.admit(), Admission::created);
  EXPECT_EQ(r.player.slot, 0) << "a guest";
  EXPECT_EQ(fileBytes(), "\"\",\"03-15-1990\",\"\"\r\n");
}

TEST_F(RolloverTest, FullTableRollsOverToRoomForEveryone) {
  std::vector<PlayerRecord> file = {{"OLD", "02-01-1990", " 1"}};
  for (const PlayerRecord& p : numberedPlayers(50)) file.push_back(p);
  givenFile(file);
  r.userName = "NEWCOMER";
  r.load();
  ASSERT_TRUE(r.table.tableFull);
  EXPECT_EQ(r.admit(), Admission::created);
  EXPECT_EQ(r.player.slot, 2);
  EXPECT_EQ(r.table.slot(1).name, "P1");
}

// Two nodes load the old month; the first rolls over and a caller plays. The
// second must not crown again, which would drop that caller.
TEST_F(RolloverTest, DoesNotCrownTwiceWhenAnotherNodeRolledFirst) {
  givenFile({{"OLD CHAMP", "02-01-1990", " 3000"}, {"LEADER", "02-20-1990", " 9000"}});
  r.limit = PlayLimit::unlimited;
  r.load();
  givenFile({{"LEADER", "03-15-1990", " 9000"},
             {"JOHN SMITH", "03-15-1990", " 1400"},
             {"EARLY BIRD", "03-15-1990", " 1200"}});
  EXPECT_EQ(r.admit(), Admission::admitted);
  EXPECT_EQ(fileBytes(), playerFileText({{"LEADER", "03-15-1990", " 9000"},
                                         {"JOHN SMITH", "03-15-1990", " 1400"},
                                         {"EARLY BIRD", "03-15-1990", " 1200"}}));
  EXPECT_EQ(r.table.lastSlot, 3);
  EXPECT_EQ(r.player.slot, 2) << "the caller already played this month on the other node";
  EXPECT_EQ(r.player.previousDate, "03-15-1990");
}

TEST_F(RolloverTest, FreshInstallFileRollsOverOnTheFirstVisit) {
  writeFile(testing::bytesOf(std::string(NOX_SOURCE_DIR) + "/data/nox.dat"));
  r.load();
  r.admit();
  EXPECT_EQ(r.table.slot(1).lastPlayed, "03-15-1990");
  EXPECT_EQ(r.player.slot, 2);
  EXPECT_EQ(r.player.score, 1000);
}

}  // namespace
}  // namespace nox
