#pragma once
// The visit's side of the player file: each operation asks the player file
// and shows the caller what it found (the admission's refusals and reset,
// "Updating Records..."). The table and the player it returns are kept in
// the game.
#include "game/game.h"

namespace nox {

// The table and the caller found in it, at start-up.
void loadPlayerFile(Game& g);
// Admits the caller (the first visit of a month crowns last month's
// champion first, in the same write), or ends the visit with the no-room or once-a-day screen;
// a player beaten last time starts again after a screen and a pause.
void admitPlayer(Game& g);
// The once-a-day screen, then the visit ends with exitOncePerDay.
[[noreturn]] void refuseOncePerDay(Session& t);
// Saves the visit's row and, unless the door was started with LOCAL, both
// bulletins under the same hold of the lock; the game keeps the table saved.
void saveRecords(Game& g);

}  // namespace nox
