// What knowing the visits running costs a visit: the look for its caller and
// the entry of its own record beside others nodes' records, and leaving; and
// for a new caller who saves nothing, the row given back. Prints medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "bench/figures.h"
#include "door/presence.h"
#include "records/player_file.h"
#include "tests/support/temp_dir.h"

namespace {

using Micros = std::chrono::duration<double, std::micro>;
using Clock = std::chrono::steady_clock;

constexpr int kOtherNodes = 8;

void writeTable(int players) {
  std::ofstream out("nox.dat", std::ios::binary);
  out << "\"CHAMP ONE\",\"" << nox::SystemClock().dateText() << "\",\" 5250\"\r\n";
  for (int i = 1; i <= players; ++i) {
    out << "\"PLAYER NUMBER " << i << "\",\"01-01-1990\",\" " << (i * 37) % 5000 << "\"\r\n";
  }
}

nox::VisitRecord recordOf(int node, long pid) {
  return {std::to_string(node),
          "PLAYER NUMBER " + std::to_string(node),
          60,
          0,
          "01-01-1990 12:00:00",
          pid};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
  const nox::testing::TempDir dir;
  nox::SystemClock clock;
  const nox::LockWait wait = nox::patientWait(clock, nox::kPresencePatienceMs);

  std::vector<nox::LiveFile> others;
  for (int n = 1; n <= kOtherNodes; ++n) {
    others.push_back(nox::Presence(true, wait).enter(recordOf(n, 100'000 + n)));
  }
  std::vector<double> enter, leave;
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = Clock::now();
    std::optional<nox::LiveFile> own;
    {
      const nox::Presence presence(true, wait);
      if (!presence.playing("A NEW CALLER")) own.emplace(presence.enter(recordOf(99, 99)));
    }
    const auto t1 = Clock::now();
    own.reset();
    const auto t2 = Clock::now();
    enter.push_back(Micros(t1 - t0).count());
    leave.push_back(Micros(t2 - t1).count());
  }

  std::vector<double> admit, giveBack;
  for (int r = 0; r < rounds; ++r) {
    writeTable(49);
    nox::PlayerFile visit({}, clock);
    (void)visit.load("A NEW CALLER");
    const auto t0 = Clock::now();
    (void)visit.admit("A NEW CALLER", nox::PlayLimit::unlimited);
    const auto t1 = Clock::now();
    visit.releaseReservedRow();
    const auto t2 = Clock::now();
    admit.push_back(Micros(t1 - t0).count());
    giveBack.push_back(Micros(t2 - t1).count());
  }

  std::printf("rounds: %d, %d other nodes' records, a table of 49 players\n", rounds, kOtherNodes);
  std::printf("look and enter the visit's record: median %.0f us\n", nox::bench::median(enter));
  std::printf("leave (record removed):           median %.0f us\n", nox::bench::median(leave));
  std::printf("admit a new caller (row written): median %.0f us\n", nox::bench::median(admit));
  std::printf("give the row back, unsaved:       median %.0f us\n", nox::bench::median(giveBack));
  return 0;
}
