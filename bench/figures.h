#pragma once
// What the benchmarks print of their rounds.
#include <algorithm>
#include <vector>

namespace nox::bench {

// The middle of the rounds' figures (the upper one of an even count).
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace nox::bench
