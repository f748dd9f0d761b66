#pragma once
// The game: title screens, menus, encounters, outcomes, wager, end of day.
#include "base/random.h"
#include "records/records.h"

namespace nox {

struct Game : Records {
  Game(Console& c, SerialDriver& s, Clock& k, Random& rnd) : Records(c, s, k), random(rnd) {}
  Random& random;
};

// The front of every visit; never returns normally (it ends with VisitEnded).
void titleSequence(Game& g);

}  // namespace nox
