#include <utility>

#include "files/text_file.h"
#include "base/text_rules.h"
#include "records/player_file.h"
#include "records/player_file_lock.h"
#include "records/records.h"
#include "session/output.h"

namespace nox {
namespace {

// The caller's row by exact name; when another node's save or rollover has
// dropped it, it is added while there is room.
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
  table.slot(found).scoreText = numberText(player.score);
}

}  // namespace

void rankPlayers(PlayerTable& table) {
  int bound = table.lastSlot;
  for (;;) {
    int lastExchange = 0;
    for (int s = 2; s <= bound - 1; ++s) {
      if (scoreValue(table.slot(s).scoreText) < scoreValue(table.slot(s + 1).scoreText)) {
        std::swap(table.slot(s), table.slot(s + 1));
        lastExchange = s;
      }
    }
    if (lastExchange == 0) return;
    bound = lastExchange;
  }
}

void saveRecords(Records& r) {
  sendLine(r);
  sendLineIn(r, Colour::white, "                         Updating Records...");
  const std::string today = r.clock.dateText();
  // Other nodes save too: the file is read again under the lock and only this
  // visit's own row is applied to it, so their players keep their scores.
  const FileLock lock = lockPlayerFile(r, LockUse::write);
  PlayerTable table = readPlayerFileUnder(r, LockUse::write);
  for (int s = 2; s <= table.lastSlot; ++s) {
    if (sameCaller(table.slot(s).name, r.state.userName)) table.slot(s).lastPlayed = today;
  }
  storeCurrentPlayer(table, r.player, today);
  rankPlayers(table);
  replaceFile(kPlayerFileName, playerFileLines(table));
  r.scoreSaved = true;
  table.tableFull = table.lastSlot == kPlayerSlots;
  r.table = std::move(table);
  // Under the same hold, from the same table: a node that saved or a player
  // removed meanwhile is never undone by an older table.
  if (!localCommandLine(r.state)) writeBulletins(r);
}

}  // namespace nox
