#include "records/bulletins.h"

#include "base/colours.h"
#include "base/text_rules.h"
#include "files/text_file.h"
#include "records/money.h"
#include "records/report_text.h"

namespace nox {
namespace {

constexpr int kPlaces = 10;

using ansi::background;
using ansi::bold;
using ansi::foreground;
using ansi::reset;
using ansi::sgr;
constexpr AnsiColour kBlack = AnsiColour::black;
constexpr AnsiColour kRed = AnsiColour::red;
constexpr AnsiColour kYellow = AnsiColour::yellow;
constexpr AnsiColour kBlue = AnsiColour::blue;
constexpr AnsiColour kCyan = AnsiColour::cyan;
constexpr AnsiColour kWhite = AnsiColour::white;

// Each made at its first use: a std::string at namespace scope is built
// before main in every start, bulletin or not.
// Seven columns in, a two-column shadow of blue on black, then cyan on blue.
const std::string& margin() {
  static const std::string text = ansi::cursorRight(7) +
                                  sgr({foreground(kBlue), background(kBlack)}) + "\xB2\xB2" +
                                  sgr({foreground(kCyan), background(kBlue)});
  return text;
}
const std::string& redOnWhite() {
  static const std::string text = sgr({reset, foreground(kRed), background(kWhite)});
  return text;
}
const std::string& boxRule() {
  static const std::string text = std::string(57, '\xC4');
  return text;
}
const std::string& borderEnd() {
  static const std::string text = sgr({foreground(kCyan)}) + " \xB3 ";
  return text;
}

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
  const std::string amount = formatMoney(champion.score);
  const std::string name = championName(champion, amount.size() < 49 ? 49 - amount.size() : 0);
  const long long used =
      static_cast<long long>(name.size()) + static_cast<long long>(amount.size());
  const long long left = roundHalfEven(static_cast<double>(50 - used) / 2.0);
  const long long right = 49 - used - left;
  return margin() + " \xB3" + blanks(left) + redOnWhite() + " " + name + " " +
         sgr({bold, foreground(kBlue)}) + "with" + redOnWhite() + " " + amount + " " +
         sgr({bold, foreground(kCyan), background(kBlue)}) + blanks(right) + "\xB3 ";
}

std::string colourPlaceRow(int place, const PlayerEntry& row) {
  std::string line = margin() + " \xB3 " + sgr({foreground(kRed)}) + placeText(place) + ". ";
  if (row.name.empty()) return line + blanks(50) + sgr({foreground(kCyan)}) + "  \xB3 ";
  return line + sgr({foreground(kWhite)}) + leftInColumn(row.name, 25) +
         sgr({foreground(kYellow)}) + row.lastPlayed + sgr({foreground(kWhite)}) +
         rightInColumn(formatMoney(row.score), 15) + sgr({foreground(kCyan)}) + "  \xB3 ";
}

std::string monoChampionLine(const PlayerEntry& champion) {
  const std::string amount = formatMoney(champion.score);
  const std::size_t fixed = amount.size() + 6;  // " with " and the amount
  const std::string text = championName(champion, fixed < 39 ? 39 - fixed : 0) + " with " + amount;
  const long long gap =
      roundHalfEven(static_cast<double>(40 - static_cast<long long>(text.size())) / 2.0 - 1.0);
  return blanks(gap) + text;
}

std::string monoPlaceRow(int place, const PlayerEntry& row) {
  std::string line = placeText(place) + ". ";
  if (row.name.empty()) return line + blanks(36);
  return line + leftInColumn(row.name, 22) + rightInColumn(formatMoney(row.score), 13);
}

}  // namespace

std::vector<std::string> colourBulletin(const PlayerTable& table) {
  const std::string boxTee = margin() + " \xC3" + boxRule() + "\xB4 ";
  std::vector<std::string> lines = {
      std::string(ansi::eraseDisplay) + ansi::cursorRight(9) +
          sgr({reset, bold, foreground(kCyan), background(kBlue)}) + " \xDA" + boxRule() + "\xBF ",
      margin() + " \xB3" + blanks(18) + sgr({foreground(kWhite)}) + blanks(8) + "NOXMAN" +
          blanks(24) + borderEnd(),
      margin() + " \xB3" + blanks(26) + sgr({foreground(kRed)}) + "Top 10" + blanks(24) +
          borderEnd(),
      boxTee,
      margin() + " \xB3" + blanks(17) + sgr({foreground(kRed)}) + "* " +
          sgr({foreground(kYellow)}) + "Last Months Champion " + sgr({foreground(kRed)}) + "*" +
          blanks(15) + borderEnd(),
      colourChampionLine(table.slot(1)),
      boxTee,
  };
  for (int place = 1; place <= kPlaces; ++place) {
    lines.push_back(colourPlaceRow(place, table.slot(place + 1)));
  }
  lines.push_back(margin() + " \xC0" + boxRule() + "\xD9 ");
  lines.push_back(sgr({background(kBlue)}) + ansi::cursorRight(7) +
                  sgr({foreground(kBlue), background(kBlack)}) + std::string(62, '\xB2') +
                  sgr({reset}));
  return lines;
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

void writeBulletinFiles(const PlayerTable& table, const BulletinPaths& paths) {
  replaceFile(paths.colour, colourBulletin(table));
  replaceFile(paths.mono, monoBulletin(table));
}

}  // namespace nox
