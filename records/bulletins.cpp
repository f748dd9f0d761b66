#include "records/bulletins.h"

#include "base/text_rules.h"
#include "files/text_file.h"
#include "records/bulletin_box.h"
#include "records/money.h"
#include "records/report_text.h"

namespace nox {
namespace {

using bulletin::blanks;
using bulletin::kPlaces;

// The champion's name is cut so that the gaps of its line never go negative.
std::string championName(const PlayerEntry& champion, std::size_t room) {
  if (champion.name.size() <= room) return champion.name;
  return trimBlanks(std::string_view(champion.name).substr(0, room));
}

std::string colourTitleLine() {
  return bulletin::margin() + " \xB3" + blanks(18) + bulletin::white() + blanks(8) + "NOXMAN" +
         blanks(24) + bulletin::borderEnd();
}

std::string colourChampionLine(const PlayerEntry& champion) {
  const std::string amount = formatMoney(champion.score);
  const std::string name = championName(champion, amount.size() < 49 ? 49 - amount.size() : 0);
  const std::size_t used = name.size() + amount.size();
  const auto [left, right] = bulletin::gaps(49, static_cast<long long>(used));
  return bulletin::championLine(left, name + bulletin::linked("with") + amount, right);
}

std::string colourColumns(const PlayerEntry& row) {
  if (row.name.empty()) return {};
  return bulletin::white() + leftInColumn(row.name, 25) + bulletin::yellow() + row.lastPlayed +
         bulletin::white() + rightInColumn(formatMoney(row.score), 15);
}

std::string monoChampionText(const PlayerEntry& champion) {
  const std::string amount = formatMoney(champion.score);
  const std::size_t fixed = amount.size() + 6;  // " with " and the amount
  return championName(champion, fixed < 39 ? 39 - fixed : 0) + " with " + amount;
}

std::string monoColumns(const PlayerEntry& row) {
  if (row.name.empty()) return {};
  return leftInColumn(row.name, 22) + rightInColumn(formatMoney(row.score), 13);
}

}  // namespace

std::vector<std::string> colourBulletin(const PlayerTable& table) {
  std::vector<std::string> rows;
  for (int place = 1; place <= kPlaces; ++place) {
    rows.push_back(bulletin::colourPlaceRow(place, colourColumns(table.slot(place + 1))));
  }
  return bulletin::colourBox(colourTitleLine(), colourChampionLine(table.slot(1)), rows);
}

std::vector<std::string> monoBulletin(const PlayerTable& table) {
  std::vector<std::string> rows;
  for (int place = 1; place <= kPlaces; ++place) {
    rows.push_back(bulletin::monoPlaceRow(place, monoColumns(table.slot(place + 1))));
  }
  return bulletin::monoBox("              N O X M A N ",
                           bulletin::monoChampionLine(monoChampionText(table.slot(1))), rows);
}

void writeBulletinFiles(const PlayerTable& table, const BulletinPaths& paths) {
  replaceFile(paths.colour, colourBulletin(table));
  replaceFile(paths.mono, monoBulletin(table));
}

}  // namespace nox
