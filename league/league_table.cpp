#include "league/league_table.h"

#include <algorithm>

#include "base/text_rules.h"
#include "files/text_file.h"
#include "league/league_error.h"
#include "records/money.h"
#include "records/report_text.h"

namespace nox {

void replaceBoardRows(Packet& table, const FtnAddress& board, const std::string& boardName,
                      const Packet& standings) {
  std::erase_if(table.rows, [&](const LeagueRow& row) { return row.board == board; });
  for (LeagueRow row : standings.rows) {
    row.board = board;
    row.boardName = boardName;
    table.rows.push_back(std::move(row));
  }
}

bool closeMonth(Packet& table, const std::string& month) {
  if (table.month == month) return false;
  rankLeague(table);
  if (!table.rows.empty()) {
    table.champion = table.rows.front();
    table.champion->date = table.month;
  }
  table.rows.clear();
  table.month = month;
  return true;
}

void rankLeague(Packet& table) {
  std::stable_sort(table.rows.begin(), table.rows.end(),
                   [](const LeagueRow& a, const LeagueRow& b) { return a.score > b.score; });
}

std::optional<Packet> readLeagueTable(const std::filesystem::path& doorDirectory) {
  const std::string path = (doorDirectory / kLeagueTableName).string();
  if (!fileExists(path)) return std::nullopt;
  const std::string bytes = readBytes(path, kTableLimits.bytes + 1);
  const auto parts = splitSignature(bytes);
  std::string problem = "no signature line";
  std::optional<Packet> table;
  if (parts) table = parsePacketBody(parts->body, PacketKind::table, problem);
  if (!table) throw LeagueError{path + ": " + problem};
  return table;
}

std::vector<std::string> leagueTableText(const Packet& table) {
  std::vector<std::string> lines = {
      table.league + ", month " + table.month + ", table " + std::to_string(table.sequence) +
          " from " + ftnAddressText(table.from),
  };
  if (table.champion) {
    const LeagueRow& c = *table.champion;
    lines.push_back("Champion of " + c.date + ": " + c.name + " of " + c.boardName + " (" +
                    ftnAddressText(c.board) + ") with " + formatMoney(c.score));
  } else {
    lines.push_back("No champion yet");
  }
  lines.push_back("");
  lines.push_back("      Name                 Board                     Score  Last Played");
  int place = 0;
  for (const LeagueRow& row : table.rows) {
    ++place;
    lines.push_back(rightInColumn(std::to_string(place), 4) + ". " + leftInColumn(row.name, 20) +
                    " " + leftInColumn(row.boardName, 20) + " " +
                    rightInColumn(formatMoney(row.score), 11) + "  " + row.date);
  }
  if (table.rows.empty()) lines.push_back("      no players this month yet");
  return lines;
}

}  // namespace nox
