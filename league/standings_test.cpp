#include "league/standings.h"

#include <gtest/gtest.h>

#include "base/door_failure.h"
#include "base/text_rules.h"
#include "files/file_lock.h"
#include "league/league_error.h"
#include "league/league_state.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

PlayerTable tableOf(const PlayerEntry& champion, const std::vector<PlayerEntry>& players) {
  PlayerTable table;
  table.slot(1) = champion;
  for (const PlayerEntry& p : players) table.slot(++table.lastSlot) = p;
  return table;
}

TEST(Standings, AreEveryPlayerWithAScoreInTheCompetitionsMonth) {
  const Packet p =
      standingsOf(tableOf({"JOKER", "02-01-1990", 5000}, {{"ROBIN", "02-14-1990", 1250},
                                                          {"", "", std::nullopt},
                                                          {"NO SCORE", "02-03-1990", std::nullopt},
                                                          {"ODD DATE", "Feb 3", -40},
                                                          {"ZERO", "02-04-1990", 0}}),
                  "03-02-1990");
  // A board whose first visit of March has not come yet still plays February.
  EXPECT_EQ(p.month, "02-1990");
  ASSERT_TRUE(p.champion);
  EXPECT_EQ(p.champion->name, "JOKER");
  EXPECT_EQ(p.champion->score, 5000);
  ASSERT_EQ(p.rows.size(), 3u);
  EXPECT_EQ(p.rows[0], (LeagueRow{{}, {}, "ROBIN", "02-14-1990", 1250}));
  EXPECT_EQ(p.rows[1], (LeagueRow{{}, {}, "ODD DATE", "", -40}));
  EXPECT_EQ(p.rows[2], (LeagueRow{{}, {}, "ZERO", "02-04-1990", 0}));
}

TEST(Standings, OfAFreshFileAreTodaysMonthWithoutAChampion) {
  const Packet p = standingsOf(tableOf({"", "", std::nullopt}, {}), "03-02-1990");
  EXPECT_EQ(p.month, "03-1990");
  EXPECT_FALSE(p.champion);
  EXPECT_TRUE(p.rows.empty());
}

class StandingsOfPlayerFile : public ::testing::Test {
 protected:
  StandingsOfPlayerFile() {
    testing::writeBytes(dir.path() / "nox.dat",
                        "\"JOKER\",\"03-01-1990\",\" 5000\"\r\n"
                        "\"" +
                            std::string(200, 'L') +
                            "\",\"03-04-1990\",\" 2147483999\"\r\n"
                            "\"ROBIN\",\"03-14-1990\",\" 1250\"\r\n");
  }
  Packet read(int patienceMs = 1000) {
    return standingsOfPlayerFile(dir.path(), "03-15-1990", patientWait(clock, patienceMs));
  }
  std::string playerFile() const { return (dir.path() / "nox.dat").string(); }
  testing::FreshDir dir;
  testing::FakeClock clock;
};

TEST_F(StandingsOfPlayerFile, ReadsNoxDatOfTheDoorDirectoryAsAVisitLoadsIt) {
  const Packet p = read();
  EXPECT_EQ(p.month, "03-1990");
  ASSERT_EQ(p.rows.size(), 2u);
  // The player file's own rules: names cut to what it keeps, scores held to 32 bits.
  EXPECT_EQ(p.rows[0].name, std::string(kLongestName, 'L'));
  EXPECT_EQ(p.rows[0].score, INT32_MAX);
  EXPECT_EQ(p.rows[1], (LeagueRow{{}, {}, "ROBIN", "03-14-1990", 1250}));
}

TEST_F(StandingsOfPlayerFile, SharesTheLockWithReadersAndWaitsOutAWriterOnlySoLong) {
  {
    const FileLock reader(playerFile(), LockUse::read, patientWait(clock, 0));
    ASSERT_TRUE(reader.held());
    EXPECT_EQ(read(0).rows.size(), 2u);
  }
  const FileLock writer(playerFile(), LockUse::write, patientWait(clock, 0));
  ASSERT_TRUE(writer.held());
  const std::int64_t start = clock.monotonicMs();
  try {
    read(3000);
    FAIL() << "read while a save held the lock";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.errorNumber, kDeviceTimeout);
    EXPECT_EQ(failure.path, playerFile());
  }
  EXPECT_GE(clock.monotonicMs() - start, 3000);
  EXPECT_LT(clock.monotonicMs() - start, 3100);
}

TEST_F(StandingsOfPlayerFile, OfAMissingFileFailAsAReadDoes) {
  std::filesystem::remove(dir.path() / "nox.dat");
  try {
    read();
    FAIL() << "standings of no nox.dat";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.errorNumber, kFileNotFound);
  }
}

TEST(LeagueStateFile, ReadsBackAndRefusesDamage) {
  testing::FreshDir dir;
  EXPECT_EQ(readLeagueState(dir.path()).sent, 0u);
  LeagueState state;
  state.sent = 42;
  state.tableTaken = 7;
  state.tableMonth = "03-1990";
  state.taken[{2, 250, 1, 0}] = 9;
  state.taken[{1, 100, 3, 2}] = 11;
  state.tableQueued[{2, 250, 1, 0}] = 1990031521050700u;
  writeLeagueState(dir.path(), state);
  const LeagueState read = readLeagueState(dir.path());
  EXPECT_EQ(read.sent, 42u);
  EXPECT_EQ(read.tableTaken, 7u);
  EXPECT_EQ(read.tableMonth, "03-1990");
  EXPECT_EQ(read.taken, state.taken);
  EXPECT_EQ(read.tableQueued, state.tableQueued);
  for (const char* damaged :
       {"sent x\r\n", "taken 2:250 5\r\n", "sent\r\n", "bogus 1\r\n", "queued 2:250/1\r\n"}) {
    testing::writeBytes(dir.path() / kLeagueStateName, damaged);
    EXPECT_THROW(readLeagueState(dir.path()), LeagueError) << damaged;
  }
}

TEST(LeagueStateFile, TheNextSequenceOutrunsBothTheFileAndTheClock) {
  testing::FakeClock clock;  // 03-15-1990 21:05:07
  LeagueState state;
  EXPECT_EQ(nextSequence(state, clock), 1990031521050700u);
  state.sent = 1990031521050700u;
  EXPECT_EQ(nextSequence(state, clock), 1990031521050701u);
  state.sent = 500'000'000'000'000'000u;
  EXPECT_EQ(nextSequence(state, clock), 500'000'000'000'000'001u);
}

}  // namespace
}  // namespace nox
