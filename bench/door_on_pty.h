#pragma once
// The real door in BBS mode on a pseudo-terminal in a fresh door directory,
// for the line benchmarks: the tests' own launcher and door directory.
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "tests/support/pty_door.h"
#include "tests/support/temp_dir.h"

namespace nox::bench {

constexpr const char* kPauseMarker = "] to continue...";
constexpr const char* kMenuMarker = "of your choice: ";
constexpr int kBoundMs = 10'000;

// The door for one GAP caller on COM1, run in dir.
inline testing::PtyDoorOptions benchDoor(const testing::TempDir& dir) {
  testing::writeGapDoor(dir, "Bench Caller", 60, NOX_SOURCE_DIR "/data/nox.dat");
  return {NOXMAN_BINARY, {(dir.path() / "Nox.cfg").string()}};
}

// Leads the caller through the titles, champion and statistics to the main
// menu; throws when the door does not get there.
inline void reachMainMenuOrThrow(testing::PtyDoor& door) {
  if (!testing::reachMainMenu(door, kBoundMs)) throw std::runtime_error("no main menu");
}

// A benchmark's status: what measure returns, or 1 with the reason when the
// door could not be led where the figures are taken.
template <typename Measure>
int measured(Measure measure) {
  try {
    return measure();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "the benchmark failed\n");
  }
  return 1;
}

}  // namespace nox::bench
