#include "league/league_bulletins.h"

#include "base/text_rules.h"
#include "files/text_file.h"
#include "records/bulletin_box.h"
#include "records/money.h"
#include "records/report_text.h"

namespace nox {
namespace {

constexpr std::size_t kTitleWidth = 56;
constexpr std::string_view kNoChampion = "No champion yet";

std::string amountOf(const LeagueRow& row) {
  return formatMoney(row.score);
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
  const auto [left, right] = bulletin::gaps(kTitleWidth - 1, static_cast<long long>(title.size()));
  return bulletin::margin() + " \xB3" + bulletin::white() + bulletin::blanks(left) + title +
         bulletin::blanks(right + 1) + bulletin::borderEnd();
}

std::string colourChampionLine(const Packet& table) {
  if (!table.champion) {
    const auto [left, right] = bulletin::gaps(55, static_cast<long long>(kNoChampion.size()));
    return bulletin::championLine(left, kNoChampion, right);
  }
  const std::string amount = amountOf(*table.champion);
  const auto [name, board] = championTexts(*table.champion, 45 - amount.size());
  const std::size_t used = name.size() + board.size() + amount.size();
  const auto [left, right] = bulletin::gaps(45, static_cast<long long>(used));
  return bulletin::championLine(
      left, name + bulletin::linked("of") + board + bulletin::linked("with") + amount, right);
}

std::string colourColumns(const LeagueRow* row) {
  if (row == nullptr) return {};
  return bulletin::white() + leftInColumn(row->name, 19) + " " + bulletin::yellow() +
         leftInColumn(row->boardName, 14) + " " + bulletin::white() +
         rightInColumn(amountOf(*row), 15);
}

const LeagueRow* placeRow(const Packet& table, int place) {
  const auto index = static_cast<std::size_t>(place);
  return index <= table.rows.size() ? &table.rows[index - 1] : nullptr;
}

std::string monoChampionText(const Packet& table) {
  if (!table.champion) return std::string(kNoChampion);
  const std::string amount = amountOf(*table.champion);
  const std::size_t fixed = amount.size() + 10;  // " of ", " with " and the amount
  const auto [name, board] = championTexts(*table.champion, fixed < 39 ? 39 - fixed : 0);
  return name + " of " + board + " with " + amount;
}

std::string monoColumns(const LeagueRow* row) {
  if (row == nullptr) return {};
  return leftInColumn(row->name, 12) + " " + leftInColumn(row->boardName, 9) + " " +
         rightInColumn(amountOf(*row), 12);
}

}  // namespace

std::vector<std::string> leagueColourBulletin(const Packet& table) {
  std::vector<std::string> rows;
  for (int place = 1; place <= bulletin::kPlaces; ++place) {
    rows.push_back(bulletin::colourPlaceRow(place, colourColumns(placeRow(table, place))));
  }
  return bulletin::colourBox(colourTitleLine(table.league), colourChampionLine(table), rows);
}

std::vector<std::string> leagueMonoBulletin(const Packet& table) {
  const std::string title = cut(table.league, 40);
  std::vector<std::string> rows;
  for (int place = 1; place <= bulletin::kPlaces; ++place) {
    rows.push_back(bulletin::monoPlaceRow(place, monoColumns(placeRow(table, place))));
  }
  return bulletin::monoBox(bulletin::blanks(static_cast<long long>(40 - title.size()) / 2) + title,
                           bulletin::monoChampionLine(monoChampionText(table)), rows);
}

void writeLeagueBulletins(const Packet& table, const std::filesystem::path& colourPath,
                          const std::filesystem::path& monoPath) {
  checkReplaceable(colourPath.string());
  checkReplaceable(monoPath.string());
  replaceFile(colourPath.string(), leagueColourBulletin(table));
  replaceFile(monoPath.string(), leagueMonoBulletin(table));
}

}  // namespace nox
