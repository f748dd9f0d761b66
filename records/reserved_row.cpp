#include "records/reserved_row.h"

#include <utility>

namespace nox {
namespace {

bool sameEntry(const PlayerEntry& a, const PlayerEntry& b) {
  return a.name == b.name && a.lastPlayed == b.lastPlayed && a.score == b.score;
}

}  // namespace

bool removeRow(PlayerTable& table, const PlayerEntry& row) {
  int found = 0;
  for (int s = 2; s <= table.lastSlot; ++s) {
    if (sameEntry(table.slot(s), row)) found = s;
  }
  if (found == 0) return false;
  for (int s = found; s < table.lastSlot; ++s) table.slot(s) = std::move(table.slot(s + 1));
  table.slot(table.lastSlot) = PlayerEntry{};
  --table.lastSlot;
  table.tableFull = false;
  return true;
}

}  // namespace nox
