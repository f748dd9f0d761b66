#include "base/random.h"

#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace nox {

std::mt19937& SeededRandom::engine() {
  if (!engine_) engine_.emplace(firstSeed_);
  return *engine_;
}

double SeededRandom::fraction() {
  // 32 random bits over 2^32: never reaches 1.
  return static_cast<double>(engine()()) / 4294967296.0;
}

int randomPick(Random& random, int n) {
  int pick = static_cast<int>(random.fraction() * n) + 1;
  return pick > n ? n : (pick < 1 ? 1 : pick);
}

std::vector<std::uint32_t> processEntropy() {
  std::vector<std::uint32_t> words = {static_cast<std::uint32_t>(::getpid())};
  std::array<std::uint32_t, 4> system{};
  ssize_t got;
  // Non-blocking: early in a boot the pool may not be ready, and a caller
  // must never wait for it; the process id and the clocks still differ.
  do {
    got = ::getrandom(system.data(), sizeof system, GRND_NONBLOCK);
  } while (got < 0 && errno == EINTR);
  if (got > 0) words.insert(words.end(), system.begin(), system.begin() + got / 4);
  return words;
}

std::uint32_t mixedSeed(std::span<const std::uint32_t> words) {
  std::seed_seq sequence(words.begin(), words.end());
  std::array<std::uint32_t, 1> seed{};
  sequence.generate(seed.begin(), seed.end());
  return seed[0];
}

}  // namespace nox
