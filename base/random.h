#pragma once
// The one pseudo-random sequence of a run.
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

namespace nox {

class Random {
 public:
  virtual ~Random() = default;
  // Uniform in [0, 1).
  virtual double fraction() = 0;
  // Starts the sequence afresh; the door seeds it once per visit.
  virtual void seed(std::uint32_t) {}
};

// 1..n, each equally likely: the integer part of fraction() * n, plus 1.
int randomPick(Random& random, int n);

class SeededRandom final : public Random {
 public:
  explicit SeededRandom(std::uint32_t seed = 0) : firstSeed_(seed) {}
  double fraction() override;
  void seed(std::uint32_t value) override { engine_.emplace(value); }

 private:
  // Seeding fills 624 words of state: the door seeds once per visit, so the
  // first seed is used only when nothing else seeds before the first draw.
  std::mt19937& engine();

  std::uint32_t firstSeed_;
  std::optional<std::mt19937> engine_;
};

// What sets this process apart from another started in the same second: its
// process id and words from the system's random source (only the id when
// that source has nothing to give).
std::vector<std::uint32_t> processEntropy();

// One seed that every word given takes part in.
std::uint32_t mixedSeed(std::span<const std::uint32_t> words);

}  // namespace nox
