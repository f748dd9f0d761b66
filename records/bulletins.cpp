#include <string>
#include <vector>

#include "files/text_file.h"
#include "base/text_rules.h"
#include "records/records.h"
#include "records/report_text.h"

namespace nox {
namespace {

constexpr int kPlaces = 10;

const std::string kEsc = "\x1b";
const std::string kMargin = kEsc + "[7C" + kEsc + "[34;40m" + "\xB2\xB2" + kEsc + "[36;44m";
const std::string kBoxRule(57, '\xC4');
const std::string kBorderEnd = kEsc + "[36m" + " \xB3 ";

std::string blanks(long long count) {
  return std::string(count > 0 ? static_cast<std::size_t>(count) : 0, ' ');
}

std::string placeText(int place) {
  std::string text(place < 10 ? 1 : 0, ' ');
  return text.append(std::to_string(place));
}

// The champion's name is cut so that the gaps of its line never go negative.
std::string championName(const PlayerEntry& champion, std::size_t room) {
  if (champion.name.size() <= room) return champion.name;
  return trimBlanks(std::string_view(champion.name).substr(0, room));
}

std::string colourChampionLine(const PlayerEntry& champion) {
  const std::string amount = formatMoney(champion.scoreText);
  const std::string name = championName(champion, amount.size() < 49 ? 49 - amount.size() : 0);
  const long long used =
      static_cast<long long>(name.size()) + static_cast<long long>(amount.size());
  const long long left = roundHalfEven(static_cast<double>(50 - used) / 2.0);
  const long long right = 49 - used - left;
  return kMargin + " \xB3" + blanks(left) + kEsc + "[0;31;47m " + name + " " + kEsc + "[1;34m" +
         "with" + kEsc + "[0;31;47m " + amount + " " + kEsc + "[1;36;44m" + blanks(right) + "\xB3 ";
}

std::string colourPlaceRow(int place, const PlayerEntry& row) {
  std::string line = kMargin + " \xB3 " + kEsc + "[31m" + placeText(place) + ". ";
  if (row.name.empty()) return line + blanks(50) + kEsc + "[36m  \xB3 ";
  return line + kEsc + "[37m" + leftInColumn(row.name, 25) + kEsc + "[33m" + row.lastPlayed + kEsc +
         "[37m" + rightInColumn(formatMoney(row.scoreText), 15) + kEsc + "[36m  \xB3 ";
}

std::vector<std::string> colourBulletin(const PlayerTable& table) {
  const std::string boxTee = kMargin + " \xC3" + kBoxRule + "\xB4 ";
  std::vector<std::string> lines = {
      kEsc + "[2J" + kEsc + "[9C" + kEsc + "[0;1;36;44m" + " \xDA" + kBoxRule + "\xBF ",
      kMargin + " \xB3" + blanks(18) + kEsc + "[37m" + blanks(8) + "NOXMAN" + blanks(24) +
          kBorderEnd,
      kMargin + " \xB3" + blanks(26) + kEsc + "[31m" + "Top 10" + blanks(24) + kBorderEnd,
      boxTee,
      kMargin + " \xB3" + blanks(17) + kEsc + "[31m" + "* " + kEsc + "[33m" +
          "Last Months Champion " + kEsc + "[31m" + "*" + blanks(15) + kBorderEnd,
      colourChampionLine(table.slot(1)),
      boxTee,
  };
  for (int place = 1; place <= kPlaces; ++place) {
    lines.push_back(colourPlaceRow(place, table.slot(place + 1)));
  }
  lines.push_back(kMargin + " \xC0" + kBoxRule + "\xD9 ");
  lines.push_back(kEsc + "[44m" + kEsc + "[7C" + kEsc + "[34;40m" + std::string(62, '\xB2') + kEsc +
                  "[0m");
  return lines;
}

std::string monoChampionLine(const PlayerEntry& champion) {
  const std::string amount = formatMoney(champion.scoreText);
  const std::size_t fixed = amount.size() + 6;  // " with " and the amount
  const std::string text = championName(champion, fixed < 39 ? 39 - fixed : 0) + " with " + amount;
  const long long gap =
      roundHalfEven(static_cast<double>(40 - static_cast<long long>(text.size())) / 2.0 - 1.0);
  return blanks(gap) + text;
}

std::string monoPlaceRow(int place, const PlayerEntry& row) {
  std::string line = placeText(place) + ". ";
  if (row.name.empty()) return line + blanks(36);
  return line + leftInColumn(row.name, 22) + rightInColumn(formatMoney(row.scoreText), 13);
}

std::vector<std::string> monoBulletin(const PlayerTable& table) {
  std::vector<std::string> lines = {
      "              N O X M A N ",      "                Top 10",        std::string(40, '='),
      "       * Last Months Champion *", monoChampionLine(table.slot(1)), std::string(40, '-'),
  };
  for (int place = 1; place <= kPlaces; ++place) {
    lines.push_back(monoPlaceRow(place, table.slot(place + 1)));
  }
  lines.push_back(std::string(40, '='));
  return lines;
}

}  // namespace

void writeBulletins(Records& r) {
  writeBulletinFiles(r.table, r.state.colorBulletinPath, r.state.monoBulletinPath);
}

void writeBulletinFiles(const PlayerTable& table, const std::string& colourPath,
                        const std::string& monoPath) {
  replaceFile(colourPath, colourBulletin(table));
  replaceFile(monoPath, monoBulletin(table));
}

}  // namespace nox
