#pragma once
// The row admission writes at once for a new caller, so that no other node
// can take it, and what giving it back after an unsaved visit takes.
#include <string>

#include "records/player_table.h"

namespace nox {

// The row, and nox.dat as it stood before and after it was written; kept
// until the visit saves or gives the row back.
struct ReservedRow {
  PlayerEntry row;
  std::string fileBefore;
  std::string fileWritten;
};

enum class RowRelease {
  nothingReserved,
  restored,  // nox.dat is again byte for byte what it was before the visit
  removed,   // other nodes had written since: the row alone was taken out
  leftAlone  // the row was changed or gone: another node saved or removed it
};

// Takes the last row equal to row out of the players, the rows after it
// moving up; false when no row is equal to it.
bool removeRow(PlayerTable& table, const PlayerEntry& row);

}  // namespace nox
