// Key-to-echo latency over a pseudo-terminal: the door at its main menu
// (a menu key is echoed with the menu drawn again) and in the wager amount
// (digits and DEL echoed in line mode), beside a trivial raw-mode echo
// program (cat) on the same kind of line; first on the machine as it is,
// then with every core kept busy by spinning processes this program starts
// and stops.
//
//   bench_echo_latency [rounds] [noxman]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// One spinning process per core while it lives.
class BusyCores {
 public:
  BusyCores() {
    const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    for (long i = 0; i < cores; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        std::atomic<unsigned long> spins{0};
        for (;;) spins.fetch_add(1, std::memory_order_relaxed);
      }
      if (pid > 0) spinners_.push_back(pid);
    }
  }
  ~BusyCores() {
    for (pid_t pid : spinners_) ::kill(pid, SIGKILL);
    for (pid_t pid : spinners_) ::waitpid(pid, nullptr, 0);
  }
  std::size_t count() const { return spinners_.size(); }

 private:
  std::vector<pid_t> spinners_;
};

// The door in the wager's amount line.
void reachWagerAmount(PtyDoor& door) {
  using namespace nox::bench;
  reachMainMenuOrThrow(door);
  const std::pair<const char*, const char*> steps[] = {{"1", kPauseMarker},
                                                       {"\r", "What do you select? "},
                                                       {"1", kPauseMarker},
                                                       {"\r", "   ? "},
                                                       {"w", "wish to wager? "}};
  for (const auto& [key, next] : steps) {
    door.type(key);
    if (!door.readUntil(next, kBoundMs).ends_with(next)) throw std::runtime_error(next);
  }
}

struct Lines {
  PtyDoor& menu;
  PtyDoor& wager;
  PtyDoor& echo;
};

long lost(const std::vector<double>& us) {
  return std::count_if(us.begin(), us.end(), [](double v) { return v < 0; });
}

void report(const char* what, const std::vector<double>& doorUs,
            const std::vector<double>& echoUs) {
  const Figures d = figures(doorUs), e = figures(echoUs);
  std::printf(
      "  %-22s median %8.1f  p99 %8.1f   echo program median %8.1f  p99 %8.1f"
      "   ratio median %5.2f  p99 %5.2f\n",
      what, d.median, d.p99, e.median, e.p99, d.median / e.median, d.p99 / e.p99);
}

// Rounds alternate, so every line sees the same load on the machine.
bool measure(Lines lines, int rounds, const char* phase) {
  std::vector<double> menuUs, wagerUs, echoMenuUs, echoWagerUs;
  for (int i = 0; i < rounds; ++i) {
    // "5" is no choice: the door echoes it and draws the menu again.
    menuUs.push_back(oneRound(lines.menu, BlockedIn::poll, '5', nox::bench::kMenuMarker));
    echoMenuUs.push_back(oneRound(lines.echo, BlockedIn::read, '5', nullptr));
    // A digit, then DEL erasing it, so the amount stays short.
    const char key = i % 2 == 0 ? '7' : '\x7f';
    wagerUs.push_back(oneRound(lines.wager, BlockedIn::poll, key, i % 2 == 0 ? "7" : "\b \b"));
    echoWagerUs.push_back(oneRound(lines.echo, BlockedIn::read, key, nullptr));
  }
  const long missing = lost(menuUs) + lost(wagerUs) + lost(echoMenuUs) + lost(echoWagerUs);
  if (missing > 0) {
    std::fprintf(stderr, "%ld keys without an echo\n", missing);
    return false;
  }
  std::printf("%s, %d keys each, key to first byte back (microseconds)\n", phase, rounds);
  report("door at its main menu:", menuUs, echoMenuUs);
  report("door in the wager line:", wagerUs, echoWagerUs);
  return true;
}

int measure(int argc, char** argv) {
  using namespace nox::bench;
  const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
  nox::testing::TempDir menuDir, wagerDir;
  auto inDir = [&](const nox::testing::TempDir& dir) {
    auto options = benchDoor(dir);
    if (argc > 2) options.program = argv[2];
    return options;
  };
  PtyDoor menu(menuDir.path(), inDir(menuDir));
  PtyDoor wager(wagerDir.path(), inDir(wagerDir));
  std::filesystem::create_directory(menuDir.path() / "echo");
  PtyDoor echo(menuDir.path() / "echo", {"/bin/cat", {}, {}, false, nox::testing::LineSetUp::raw});
  try {
    reachMainMenuOrThrow(menu);
    reachWagerAmount(wager);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the door did not get there: %s\n", e.what());
    return 1;
  }
  double load[3] = {};
  if (::getloadavg(load, 3) > 0) std::printf("load average before: %.2f\n", load[0]);
  if (!measure({menu, wager, echo}, rounds, "as the machine is")) return 1;
  bool ok = true;
  {
    BusyCores busy;
    std::printf("%zu spinning processes started\n", busy.count());
    ok = measure({menu, wager, echo}, rounds, "every core busy");
  }
  std::printf("spinning processes stopped (target: door median <= 1.5 x echo program)\n");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return nox::bench::measured([&] { return measure(argc, argv); });
}
