#include "platform/text_rules.h"
#include "records/records.h"
#include "records/report_text.h"
#include "terminal/output.h"
#include "terminal/screen_text.h"

namespace nox {
namespace {

constexpr int kRowsPerPage = 21;

constexpr Row kScoreBoardHeader[] = {
    line({}),
    line({paint::white("                              NOX Scores")}),
    line({paint::red("                       _______________________")}),
    line({paint::white("        Name                    Score          Last Played")}),
};

std::string boardRow(int place, const PlayerEntry& row) {
  std::string line(place < 10 ? 1 : 0, ' ');
  line += std::to_string(place);
  line += ". ";
  line += leftInColumn(row.name, 25);
  line += rightInColumn(row.name.empty() ? std::string() : formatMoney(row.scoreText), 11);
  line += "        ";
  line += row.lastPlayed;
  return line;
}

}  // namespace

void showScoreBoard(Records& r) {
  rankPlayers(r.table);
  clearBoth(r);
  drawRows(r, kScoreBoardHeader);
  int onPage = 0;
  for (int s = 2; s <= r.table.lastSlot; ++s) {
    sendLineIn(r, Colour::white, boardRow(s - 1, r.table.slot(s)));
    if (++onPage == kRowsPerPage) {
      onPage = 0;
      sendLine(r);
      pausePrompt(r);
    }
  }
  sendLine(r);
  pausePrompt(r);
}

}  // namespace nox
