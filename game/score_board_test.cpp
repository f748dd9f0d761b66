#include <gtest/gtest.h>

#include "game/game_fixture.h"
#include "game/score_board.h"
#include "records/player_file_text.h"
#include "tests/support/occurrences.h"

namespace nox {
namespace {

using testing::occurrences;

// Rows as name, date and the score's text in the file.
struct Row {
  std::string name, lastPlayed, scoreText;
};

class ScoreBoardTest : public testing::GameTest {
 protected:
  void loadTable(const std::vector<Row>& players) {
    g.table = PlayerTable{};
    g.table.slot(1) = {"CHAMP", "03-01-1990", 1};
    for (const Row& p : players) {
      g.table.slot(++g.table.lastSlot) = {p.name, p.lastPlayed, scoreOfText(p.scoreText)};
    }
  }
  // count players named P1.. with falling scores.
  static std::vector<Row> numberedPlayers(int count) {
    std::vector<Row> players;
    for (int i = 1; i <= count; ++i) {
      players.push_back({"P" + std::to_string(i), "03-01-1990", " " + std::to_string(10000 - i)});
    }
    return players;
  }
};

TEST_F(ScoreBoardTest, EmptyTableShowsTheHeaderAndOnePrompt) {
  loadTable({});
  keys("\r");
  showScoreBoard(g);
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(row(2), "                              NOX Scores");
  EXPECT_EQ(row(3), "                       _______________________");
  EXPECT_EQ(row(4), "        Name                    Score          Last Played");
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(row(7), "                         Press [ENTER] to continue...");
  EXPECT_TRUE(fx.console.scriptDone());
}

TEST_F(ScoreBoardTest, RowsAreRankedAndInColumns) {
  loadTable({{"BOB", "03-03-1990", " 900"},
             {"A NAME FAR LONGER THAN TWENTY-FIVE", "03-04-1990", "-1250"},
             {"JOHN SMITH", "01-15-1990", " 1000"},
             {"", "", ""},
             {"RICH", "03-05-1990", " 12345678"}});
  keys("\r");
  showScoreBoard(g);
  // Place in columns 1-4, name 5-29, amount ending in column 40, date from 49.
  EXPECT_EQ(row(5), " 1. RICH                     $12,345,678        03-05-1990");
  EXPECT_EQ(row(6), " 2. JOHN SMITH                    $1,000        01-15-1990");
  EXPECT_EQ(row(7), " 3. BOB                             $900        03-03-1990");
  EXPECT_EQ(row(8), " 4.");  // an empty row shows no amount
  EXPECT_EQ(row(9), " 5. A NAME FAR LONGER THAN TW    -$1,250        03-04-1990");
}

TEST_F(ScoreBoardTest, PlacesTenAndUpKeepTheirWidth) {
  std::vector<Row> players;
  for (int i = 1; i <= 10; ++i) players.push_back({"P" + std::to_string(i), "03-01-1990", ""});
  loadTable(players);
  keys("\r");
  showScoreBoard(g);
  EXPECT_EQ(row(13), " 9. P9                                 $        03-01-1990");
  EXPECT_EQ(row(14), "10. P10                                $        03-01-1990");
}

TEST_F(ScoreBoardTest, PagesAfterEveryTwentyOneRows) {
  struct Case {
    int players;
    std::size_t prompts;
  };
  for (const Case c : {Case{20, 1}, Case{21, 2}, Case{22, 2}, Case{50, 3}}) {
    loadTable(numberedPlayers(c.players));
    fx.remoteCaller(false);
    fx.serial.sent.clear();
    keys(std::string(c.prompts, '\r'));
    showScoreBoard(g);
    EXPECT_TRUE(fx.console.scriptDone()) << c.players;
    EXPECT_EQ(occurrences(fx.serial.sent, "Press [ENTER]"), c.prompts) << c.players;
    // Each prompt follows an empty line of its own.
    EXPECT_EQ(occurrences(fx.serial.sent, "\r\n\r\n                         Press [ENTER]"),
              c.prompts);
    if (c.players == 21) {
      // Row 21 is the last: its page prompt and the final one follow each other.
      const std::string prompt = "Press [ENTER] to continue...";
      const auto first = fx.serial.sent.find(prompt) + prompt.size();
      const auto second = fx.serial.sent.find(prompt, first);
      EXPECT_LT(fx.serial.sent.find("21. P21"), first);
      EXPECT_EQ(fx.serial.sent.substr(first, second - first).find_first_not_of("\r\n "),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace nox
