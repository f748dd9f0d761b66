#include "league/league_bulletins.h"

#include <gtest/gtest.h>

#include "records/bulletins.h"

namespace nox {
namespace {

// Columns a line takes on the screen: ESC[nC moves n, other escapes none.
std::size_t screenWidth(const std::string& line) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\x1b') {
      ++width;
      continue;
    }
    const std::size_t end = line.find_first_of("mCJ", i);
    if (line[end] == 'C') width += std::stoul(line.substr(i + 2, end - i - 2));
    i = end;
  }
  return width;
}

// The escapes of a line in order: its colours.
std::string escapesOf(const std::string& line) {
  std::string out;
  for (std::size_t i = line.find('\x1b'); i != std::string::npos; i = line.find('\x1b', i + 1)) {
    out += line.substr(i, line.find_first_of("mCJ", i) - i + 1);
  }
  return out;
}

LeagueRow row(std::string board, std::string name, std::int32_t score) {
  return LeagueRow{{2, 250, 1, 0}, std::move(board), std::move(name), "03-14-1990", score};
}

Packet leagueOf(std::vector<LeagueRow> rows, std::optional<LeagueRow> champion) {
  Packet p;
  p.kind = PacketKind::table;
  p.league = "Friday Night League";
  p.month = "03-1990";
  p.rows = std::move(rows);
  p.champion = std::move(champion);
  return p;
}

class LeagueBulletins : public ::testing::Test {
 protected:
  // The board's own bulletins of a table with a champion and three players.
  void SetUp() override {
    PlayerTable table;
    table.slot(1) = {"CHAMP ONE", "03-01-1990", 5250};
    for (const char* name : {"A", "B", "C"}) table.slot(++table.lastSlot) = {name, "03-02-1990", 1};
    boardColour = colourBulletin(table);
    boardMono = monoBulletin(table);
  }
  std::vector<std::string> boardColour;
  std::vector<std::string> boardMono;
};

TEST_F(LeagueBulletins, KeepTheBoardsBoxWidthsAndColours) {
  std::vector<LeagueRow> rows;
  for (int i = 1; i <= 12; ++i)
    rows.push_back(row("Board " + std::to_string(i), "P" + std::to_string(i), 20000 - i * 1000));
  rows[2] =
      row("A BOARD WITH A VERY LONG NAME", "A PLAYER WITH A NAME FAR TOO LONG FOR IT", -99999);
  const std::optional<LeagueRow> longChampion = LeagueRow{{2, 250, 1, 0},
                                                          "THE LONGEST BOARD NAME OF THE LEAGUE",
                                                          std::string(60, 'C'),
                                                          "02-1990",
                                                          12345678};
  for (const Packet& table :
       {leagueOf(rows, longChampion), leagueOf({}, std::nullopt), leagueOf(rows, rows[0])}) {
    const std::vector<std::string> colour = leagueColourBulletin(table);
    ASSERT_EQ(colour.size(), boardColour.size());
    for (std::size_t i = 0; i < colour.size(); ++i) {
      EXPECT_EQ(screenWidth(colour[i]), screenWidth(boardColour[i])) << "line " << i + 1;
      // The title and the champion line have colours of their own; a place
      // row has those of a filled or an empty row of the board's.
      std::size_t like = i;
      if (i >= 7 && i < 17) like = i - 7 < table.rows.size() ? 7 : 16;
      if (i != 1 && i != 5) {
        EXPECT_EQ(escapesOf(colour[i]), escapesOf(boardColour[like])) << i + 1;
      }
    }
    for (const std::size_t same : {0, 2, 3, 4, 6, 17, 18}) {
      EXPECT_EQ(colour[same], boardColour[same]) << "line " << same + 1;
    }
    const std::vector<std::string> mono = leagueMonoBulletin(table);
    ASSERT_EQ(mono.size(), boardMono.size());
    for (const std::size_t same : {1, 2, 3, 5, 16}) EXPECT_EQ(mono[same], boardMono[same]);
    for (std::size_t i = 0; i < mono.size(); ++i) EXPECT_LE(mono[i].size(), 40u) << i + 1;
    for (std::size_t place = 0; place < 10; ++place) {
      EXPECT_EQ(mono[6 + place].size(), place < table.rows.size() ? 39u : 40u) << place + 1;
    }
  }
}

TEST_F(LeagueBulletins, ShowTheTenBestWithTheirBoardsAndTheLastChampion) {
  const Packet table = leagueOf({row("The Batcave", "ROBIN", 12500), row("Gotham", "BANE", 900)},
                                LeagueRow{{2, 250, 2, 0}, "Gotham", "ALFRED", "02-1990", 5250});
  const std::vector<std::string> mono = leagueMonoBulletin(table);
  EXPECT_EQ(mono[0], "          Friday Night League");
  EXPECT_EQ(mono[4], "     ALFRED of Gotham with $5,250");
  EXPECT_EQ(mono[6], " 1. ROBIN        The Batca      $12,500");
  EXPECT_EQ(mono[7], " 2. BANE         Gotham            $900");
  EXPECT_EQ(mono[8], " 3. " + std::string(36, ' '));
  const std::vector<std::string> colour = leagueColourBulletin(table);
  EXPECT_NE(colour[1].find("Friday Night League"), std::string::npos);
  EXPECT_NE(colour[5].find(
                " ALFRED \x1b[1;34mof\x1b[0;31;47m Gotham \x1b[1;34mwith\x1b[0;31;47m $5,250 "),
            std::string::npos);
  EXPECT_NE(colour[7].find("\x1b[37mROBIN" + std::string(15, ' ') + "\x1b[33mThe Batcave" +
                           std::string(4, ' ') + "\x1b[37m" + std::string(8, ' ') + "$12,500"),
            std::string::npos);
  EXPECT_EQ(leagueMonoBulletin(leagueOf({}, std::nullopt))[4], "            No champion yet");
}

}  // namespace
}  // namespace nox
