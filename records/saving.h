#pragma once
// What a save makes of the table it read under the lock: the visit's own
// row applied, the players ranked.
#include <string>
#include <string_view>

#include "records/player_table.h"

namespace nox {

// Slots 2 to lastSlot by score, highest first; equal scores keep their
// order; the champion row stays in slot 1.
void rankPlayers(PlayerTable& table);

// The table read afresh with this visit applied: every row the user's name
// matches takes today's date, the player's own row (by exact name, added
// while there is room when another node dropped it) takes the score; then
// the players are ranked. Other nodes' rows stay as they wrote them.
PlayerTable tableAfterVisit(PlayerTable current, std::string_view userName,
                            const CurrentPlayer& player, const std::string& today);

}  // namespace nox
