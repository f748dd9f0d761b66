// Key-to-echo latency over a pseudo-terminal: the door at its main menu
// (a menu key is echoed before the menu is drawn again) beside a trivial
// raw-mode echo program (cat) on the same kind of line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/door_on_pty.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using nox::testing::BlockedIn;
using nox::testing::PtyDoor;

// Microseconds from writing key until its first byte comes back, typed once
// the reader is blocked in its call; then reads on until `settle` so the
// next round starts on a quiet line. -1 when nothing came back.
double oneRound(PtyDoor& line, BlockedIn in, char key, const char* settle) {
  nox::testing::waitUntilBlocked(line.pid(), in);
  const std::size_t before = line.received().size();
  const auto start = SteadyClock::now();
  line.typeAhead(std::string(1, key));
  if (!line.waitUntil([&](const std::string& got) { return got.size() > before; }, 5000)) {
    return -1;
  }
  const double us = std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
  if (settle != nullptr) line.readUntil(settle);
  return us;
}

struct Figures {
  double median, p99;
};

Figures figures(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nox::bench;
  const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
  nox::testing::TempDir dir;
  PtyDoor door(dir.path(), benchDoor(dir));
  std::filesystem::create_directory(dir.path() / "echo");
  PtyDoor echo(dir.path() / "echo", {"/bin/cat", {}, {}, false, nox::testing::LineSetUp::raw});
  reachMainMenu(door);
  // Rounds alternate, so both lines see the same load on the machine.
  std::vector<double> doorUs, echoUs;
  for (int i = 0; i < rounds; ++i) {
    // "5" is no choice: the door echoes it and draws the menu again.
    doorUs.push_back(oneRound(door, BlockedIn::poll, '5', kMenuMarker));
    echoUs.push_back(oneRound(echo, BlockedIn::read, '5', nullptr));
  }
  const auto lost = [](const std::vector<double>& us) {
    return std::count_if(us.begin(), us.end(), [](double v) { return v < 0; });
  };
  if (lost(doorUs) > 0 || lost(echoUs) > 0) {
    std::fprintf(stderr, "keys without an echo: door %ld, echo program %ld\n",
                 static_cast<long>(lost(doorUs)), static_cast<long>(lost(echoUs)));
    return 1;
  }
  const Figures d = figures(doorUs), e = figures(echoUs);
  std::printf("key-to-echo over a pty, %d keys each, rounds interleaved (microseconds)\n", rounds);
  std::printf("  door at its main menu: median %8.1f  p99 %8.1f\n", d.median, d.p99);
  std::printf("  raw-mode echo program: median %8.1f  p99 %8.1f\n", e.median, e.p99);
  std::printf("  ratio door/echo:       median %8.2f  p99 %8.2f (target <= 1.5)\n",
              d.median / e.median, d.p99 / e.p99);
  return 0;
}
