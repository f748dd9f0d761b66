#include "platform/random.h"

namespace nox {

double SeededRandom::fraction() {
  // 32 random bits over 2^32: never reaches 1.
  return static_cast<double>(engine_()) / 4294967296.0;
}

int randomPick(Random& random, int n) {
  int pick = static_cast<int>(random.fraction() * n) + 1;
  return pick > n ? n : (pick < 1 ? 1 : pick);
}

}  // namespace nox
