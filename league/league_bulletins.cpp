#include "league/league_bulletins.h"

#include "base/text_rules.h"
#include "files/text_file.h"
#include "records/money.h"
#include "records/report_text.h"

namespace nox {
namespace {

constexpr std::size_t kPlaces = 10;
constexpr std::size_t kTitleWidth = 56;

// Each made at its first use: a std::string at namespace scope is built
// before main in every start, bulletin or not.
const std::string& esc() {
  static const std::string text = "\x1b";
  return text;
}
const std::string& margin() {
  static const std::string text =
      esc() + "[7C" + esc() + "[34;40m" + "\xB2\xB2" + esc() + "[36;44m";
  return text;
}
const std::string& boxRule() {
  static const std::string text = std::string(57, '\xC4');
  return text;
}
const std::string& borderEnd() {
  static const std::string text = esc() + "[36m" + " \xB3 ";
  return text;
}
constexpr std::string_view kNoChampion = "No champion yet";

std::string blanks(long long count) {
  return std::string(count > 0 ? static_cast<std::size_t>(count) : 0, ' ');
}

std::string placeText(std::size_t place) {
  return std::string(place < 10 ? 1 : 0, ' ') + std::to_string(place);
}

std::string amountOf(const LeagueRow& row) {
  return formatMoney(row.score);
}

// The two gaps around a text of used columns in width, the odd one right.
std::pair<long long, long long> gaps(long long width, long long used) {
  const long long left = roundHalfEven(static_cast<double>(width + 1 - used) / 2.0);
  return {left, width - used - left};
}

std::string cut(const std::string& text, std::size_t room) {
  return text.size() <= room ? text : trimBlanks(std::string_view(text).substr(0, room));
}

// The champion's name and board, cut so that the texts around them fit in room.
std::pair<std::string, std::string> championTexts(const LeagueRow& c, std::size_t room) {
  const std::string board = cut(c.boardName, std::min<std::size_t>(15, room / 2));
  return {cut(c.name, room > board.size() ? room - board.size() : 0), board};
}

std::string colourTitleLine(const std::string& league) {
  const std::string title = cut(league, kTitleWidth);
  const auto [left, right] = gaps(kTitleWidth - 1, static_cast<long long>(title.size()));
  return margin() + " \xB3" + esc() + "[37m" + blanks(left) + title + blanks(right + 1) +
         borderEnd();
}

std::string colourChampionLine(const Packet& table) {
  const std::string lead = margin() + " \xB3";
  const std::string red = esc() + "[0;31;47m";
  const std::string blue = esc() + "[1;34m";
  const std::string back = esc() + "[1;36;44m";
  if (!table.champion) {
    const auto [left, right] = gaps(55, static_cast<long long>(kNoChampion.size()));
    return lead + blanks(left) + red + " " + std::string(kNoChampion) + " " + back + blanks(right) +
           "\xB3 ";
  }
  const std::string amount = amountOf(*table.champion);
  const auto [name, board] = championTexts(*table.champion, 45 - amount.size());
  const long long used = static_cast<long long>(name.size()) +
                         static_cast<long long>(board.size()) +
                         static_cast<long long>(amount.size());
  const auto [left, right] = gaps(45, used);
  return lead + blanks(left) + red + " " + name + " " + blue + "of" + red + " " + board + " " +
         blue + "with" + red + " " + amount + " " + back + blanks(right) + "\xB3 ";
}

std::string colourPlaceRow(std::size_t place, const LeagueRow* row) {
  std::string line = margin() + " \xB3 " + esc() + "[31m" + placeText(place) + ". ";
  if (row == nullptr) return line + blanks(50) + esc() + "[36m  \xB3 ";
  return line + esc() + "[37m" + leftInColumn(row->name, 19) + " " + esc() + "[33m" +
         leftInColumn(row->boardName, 14) + " " + esc() + "[37m" +
         rightInColumn(amountOf(*row), 15) + esc() + "[36m  \xB3 ";
}

const LeagueRow* placeRow(const Packet& table, std::size_t place) {
  return place <= table.rows.size() ? &table.rows[place - 1] : nullptr;
}

std::string monoChampionLine(const Packet& table) {
  std::string text(kNoChampion);
  if (table.champion) {
    const std::string amount = amountOf(*table.champion);
    const std::size_t fixed = amount.size() + 10;  // " of ", " with " and the amount
    const auto [name, board] = championTexts(*table.champion, fixed < 39 ? 39 - fixed : 0);
    text = name + " of " + board + " with " + amount;
  }
  const long long gap =
      roundHalfEven(static_cast<double>(40 - static_cast<long long>(text.size())) / 2.0 - 1.0);
  return blanks(gap) + text;
}

std::string monoPlaceRow(std::size_t place, const LeagueRow* row) {
  std::string line = placeText(place) + ". ";
  if (row == nullptr) return line + blanks(36);
  return line + leftInColumn(row->name, 12) + " " + leftInColumn(row->boardName, 9) + " " +
         rightInColumn(amountOf(*row), 12);
}

}  // namespace

std::vector<std::string> leagueColourBulletin(const Packet& table) {
  const std::string boxTee = margin() + " \xC3" + boxRule() + "\xB4 ";
  std::vector<std::string> lines = {
      esc() + "[2J" + esc() + "[9C" + esc() + "[0;1;36;44m" + " \xDA" + boxRule() + "\xBF ",
      colourTitleLine(table.league),
      margin() + " \xB3" + blanks(26) + esc() + "[31m" + "Top 10" + blanks(24) + borderEnd(),
      boxTee,
      margin() + " \xB3" + blanks(17) + esc() + "[31m" + "* " + esc() + "[33m" +
          "Last Months Champion " + esc() + "[31m" + "*" + blanks(15) + borderEnd(),
      colourChampionLine(table),
      boxTee,
  };
  for (std::size_t place = 1; place <= kPlaces; ++place) {
    lines.push_back(colourPlaceRow(place, placeRow(table, place)));
  }
  lines.push_back(margin() + " \xC0" + boxRule() + "\xD9 ");
  lines.push_back(esc() + "[44m" + esc() + "[7C" + esc() + "[34;40m" + std::string(62, '\xB2') +
                  esc() + "[0m");
  return lines;
}

std::vector<std::string> leagueMonoBulletin(const Packet& table) {
  const std::string title = cut(table.league, 40);
  std::vector<std::string> lines = {
      blanks(static_cast<long long>(40 - title.size()) / 2) + title,
      "                Top 10",
      std::string(40, '='),
      "       * Last Months Champion *",
      monoChampionLine(table),
      std::string(40, '-'),
  };
  for (std::size_t place = 1; place <= kPlaces; ++place) {
    lines.push_back(monoPlaceRow(place, placeRow(table, place)));
  }
  lines.push_back(std::string(40, '='));
  return lines;
}

void writeLeagueBulletins(const Packet& table, const std::filesystem::path& colourPath,
                          const std::filesystem::path& monoPath) {
  checkReplaceable(colourPath.string());
  checkReplaceable(monoPath.string());
  replaceFile(colourPath.string(), leagueColourBulletin(table));
  replaceFile(monoPath.string(), leagueMonoBulletin(table));
}

}  // namespace nox
