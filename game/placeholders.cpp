// Stand-in until the game lands.
#include "game/game.h"
#include "terminal/input.h"

namespace nox {

void titleSequence(Game& g) {
  for (;;) readInput(g);
}

}  // namespace nox
