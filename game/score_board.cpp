#include "game/score_board.h"

#include "records/money.h"
#include "records/report_text.h"
#include "records/saving.h"
#include "session/output.h"
#include "session/screen_text.h"

namespace nox {
namespace {

constexpr int kRowsPerPage = 21;

constexpr std::string_view kBoardTitle = "                              NOX Scores";
constexpr std::string_view kBoardRule = "                       _______________________";
constexpr std::string_view kBoardColumns =
    "        Name                    Score          Last Played";

constexpr auto kScoreBoardHeader = drawing([] {
  return std::array{
      line({}),
      line({paint::white(kBoardTitle)}),
      line({paint::red(kBoardRule)}),
      line({paint::white(kBoardColumns)}),
  };
});

std::string boardRow(int place, const PlayerEntry& row) {
  std::string line(place < 10 ? 1 : 0, ' ');
  line += std::to_string(place);
  line += ". ";
  line += leftInColumn(row.name, 25);
  line += rightInColumn(row.name.empty() ? std::string() : formatMoney(row.score), 11);
  line += "        ";
  line += row.lastPlayed;
  return line;
}

}  // namespace

std::vector<std::string> scoreBoardText(PlayerTable& table) {
  rankPlayers(table);
  std::vector<std::string> lines = {std::string(kBoardTitle), std::string(kBoardRule),
                                    std::string(kBoardColumns)};
  for (int s = 2; s <= table.lastSlot; ++s) lines.push_back(boardRow(s - 1, table.slot(s)));
  return lines;
}

void showScoreBoard(Game& g) {
  rankPlayers(g.table);
  clearBoth(g.session);
  drawRows(g.session, kScoreBoardHeader);
  int onPage = 0;
  for (int s = 2; s <= g.table.lastSlot; ++s) {
    sendLineIn(g.session, Colour::white, boardRow(s - 1, g.table.slot(s)));
    if (++onPage == kRowsPerPage) {
      onPage = 0;
      sendLine(g.session);
      pausePrompt(g.session);
    }
  }
  sendLine(g.session);
  pausePrompt(g.session);
}

}  // namespace nox
