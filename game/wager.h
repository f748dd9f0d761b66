#pragma once
// The wager: odds, the stake, the bonus number, the wheel, another bet.
#include "game/screens.h"

namespace nox {

Step wager(Game& g);

}  // namespace nox
