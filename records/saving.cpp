#include "records/saving.h"

#include <utility>

#include "records/player_file_text.h"

namespace nox {
namespace {

void storeCurrentPlayer(PlayerTable& table, const CurrentPlayer& player, const std::string& today) {
  if (player.name.empty()) return;
  int found = 0;
  for (int s = 2; s <= table.lastSlot && found == 0; ++s) {
    if (table.slot(s).name == player.name) found = s;
  }
  if (found == 0) {
    if (table.lastSlot >= kPlayerSlots) return;
    found = ++table.lastSlot;
    table.slot(found).name = player.name;
  }
  table.slot(found).lastPlayed = today;
  table.slot(found).score = player.score;
}

}  // namespace

void rankPlayers(PlayerTable& table) {
  int bound = table.lastSlot;
  for (;;) {
    int lastExchange = 0;
    for (int s = 2; s <= bound - 1; ++s) {
      if (table.slot(s).score.value_or(0) < table.slot(s + 1).score.value_or(0)) {
        std::swap(table.slot(s), table.slot(s + 1));
        lastExchange = s;
      }
    }
    if (lastExchange == 0) return;
    bound = lastExchange;
  }
}

PlayerTable tableAfterVisit(PlayerTable current, std::string_view userName,
                            const CurrentPlayer& player, const std::string& today) {
  for (int s = 2; s <= current.lastSlot; ++s) {
    if (sameCaller(current.slot(s).name, userName)) current.slot(s).lastPlayed = today;
  }
  storeCurrentPlayer(current, player, today);
  rankPlayers(current);
  current.tableFull = current.lastSlot == kPlayerSlots;
  return current;
}

}  // namespace nox
