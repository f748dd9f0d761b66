#include <gtest/gtest.h>

#include "records/records_fixture.h"
#include "tests/support/occurrences.h"

namespace nox {
namespace {

using ScoreBoardTest = RecordsTest;
using testing::occurrences;

void loadTable(Records& r, const std::vector<PlayerEntry>& players) {
  r.table = PlayerTable{};
  r.table.slot(1) = {"CHAMP", "03-01-1990", " 1"};
  for (const PlayerEntry& p : players) r.table.slot(++r.table.lastSlot) = p;
}

TEST_F(ScoreBoardTest, EmptyTableShowsTheHeaderAndOnePrompt) {
  loadTable(r, {});
  console.pressKeys("\r");
  showScoreBoard(r);
  EXPECT_EQ(console.row(1), "");
  EXPECT_EQ(console.row(2), "                              NOX Scores");
  EXPECT_EQ(console.row(3), "                       _______________________");
  EXPECT_EQ(console.row(4), "        Name                    Score          Last Played");
  EXPECT_EQ(console.row(5), "");
  EXPECT_EQ(console.row(6), "");
  EXPECT_EQ(console.row(7), "                         Press [ENTER] to continue...");
  EXPECT_TRUE(console.scriptDone());
}

TEST_F(ScoreBoardTest, RowsAreRankedAndInColumns) {
  loadTable(r, {{"BOB", "03-03-1990", " 900"},
                {"A NAME FAR LONGER THAN TWENTY-FIVE", "03-04-1990", "-1250"},
                {"JOHN SMITH", "01-15-1990", " 1000"},
                {"", "", ""},
                {"RICH", "03-05-1990", " 12345678"}});
  console.pressKeys("\r");
  showScoreBoard(r);
  // Place in columns 1-4, name 5-29, amount ending in column 40, date from 49.
  EXPECT_EQ(console.row(5), " 1. RICH                     $12,345,678        03-05-1990");
  EXPECT_EQ(console.row(6), " 2. JOHN SMITH                    $1,000        01-15-1990");
  EXPECT_EQ(console.row(7), " 3. BOB                             $900        03-03-1990");
  EXPECT_EQ(console.row(8), " 4.");  // an empty row shows no amount
  EXPECT_EQ(console.row(9), " 5. A NAME FAR LONGER THAN TW    -$1,250        03-04-1990");
}

TEST_F(ScoreBoardTest, PlacesTenAndUpKeepTheirWidth) {
  std::vector<PlayerEntry> players;
  for (int i = 1; i <= 10; ++i) players.push_back({withNumber("P", i), "03-01-1990", ""});
  loadTable(r, players);
  console.pressKeys("\r");
  showScoreBoard(r);
  EXPECT_EQ(console.row(13), " 9. P9                                 $        03-01-1990");
  EXPECT_EQ(console.row(14), "10. P10                                $        03-01-1990");
}

TEST_F(ScoreBoardTest, PagesAfterEveryTwentyOneRows) {
  struct Case {
    int players;
    std::size_t prompts;
  };
  for (const Case c : {Case{20, 1}, Case{21, 2}, Case{22, 2}, Case{50, 3}}) {
    loadTable(r, numberedPlayers(c.players));
    openLine();
    disableAnsi(r);
    serial.sent.clear();
    console.pressKeys(std::string(c.prompts, '\r'));
    showScoreBoard(r);
    EXPECT_TRUE(console.scriptDone()) << c.players;
    EXPECT_EQ(occurrences(serial.sent, "Press [ENTER]"), c.prompts) << c.players;
    // Each prompt follows an empty line of its own.
    EXPECT_EQ(occurrences(serial.sent, "\r\n\r\n                         Press [ENTER]"),
              c.prompts);
    if (c.players == 21) {
      // Row 21 is the last: its page prompt and the final one follow each other.
      const std::string prompt = "Press [ENTER] to continue...";
      const auto first = serial.sent.find(prompt) + prompt.size();
      const auto second = serial.sent.find(prompt, first);
      EXPECT_LT(serial.sent.find("21. P21"), first);
      EXPECT_EQ(serial.sent.substr(first, second - first).find_first_not_of("\r\n "),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace nox
