#pragma once
// The three ends of a day; each leaves the visit with its own reason.
#include "game/game.h"

namespace nox {

[[noreturn]] void beatenByJoker(Game& g);
[[noreturn]] void endOfDay(Game& g);
[[noreturn]] void quitGame(Game& g);

}  // namespace nox
