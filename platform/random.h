#pragma once
// The one pseudo-random sequence of a run.
#include <cstdint>
#include <random>

namespace nox {

class Random {
 public:
  virtual ~Random() = default;
  // Uniform in [0, 1).
  virtual double fraction() = 0;
  // Starts the sequence afresh; the door seeds it once, from the time of day.
  virtual void seed(std::uint32_t) {}
};

// 1..n, each equally likely: the integer part of fraction() * n, plus 1.
int randomPick(Random& random, int n);

class SeededRandom final : public Random {
 public:
  explicit SeededRandom(std::uint32_t seed = 0) : engine_(seed) {}
  double fraction() override;
  void seed(std::uint32_t value) override { engine_.seed(value); }

 private:
  std::mt19937 engine_;
};

}  // namespace nox
