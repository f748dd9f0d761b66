// Key to echo for a caller at the main menu whom nobody watches, beside
// one watched by a sysop's noxman --watch on a terminal of its own, and one
// whose watcher connected and never reads; a raw echo program (cat) on the
// same kind of line for scale. Rounds alternate, so each door sees the same
// load; first on the machine as it is, then with every core busy.
//
//   bench_watch_echo [rounds] [noxman]
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/busy_cores.h"
#include "bench/door_on_pty.h"
#include "bench/figures.h"
#include "door/watch_socket.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
using nox::testing::BlockedIn;
using nox::testing::PtyDoor;

// Microseconds from the key until its first byte comes back, typed once the
// program waits; then reads on until settle. -1 when nothing came back.
double echoUs(PtyDoor& line, BlockedIn in, const char* settle) {
  nox::testing::waitUntilBlocked(line.pid(), in);
  const std::size_t before = line.received().size();
  const auto start = SteadyClock::now();
  line.typeAhead("5");  // no choice: echoed, and the menu drawn again
  if (!line.waitUntil([&](const std::string& got) { return got.size() > before; }, 5000)) {
    return -1;
  }
  const double us = std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
  if (settle != nullptr) line.readUntil(settle);
  return us;
}

std::string watchPointIn(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir / "nox.who")) {
    if (entry.path().extension() == ".watch") return entry.path().string();
  }
  throw std::runtime_error("no watch point in " + dir.string());
}

struct Lines {
  PtyDoor& alone;
  PtyDoor& watched;
  PtyDoor& watcher;
  PtyDoor& stalled;
  PtyDoor& echo;
};

bool measure(Lines l, int rounds, const char* phase) {
  using nox::bench::kMenuMarker;
  std::vector<double> alone, watched, stalled, echo;
  struct Door {
    PtyDoor& line;
    std::vector<double>& us;
  };
  const Door doors[] = {{l.alone, alone}, {l.watched, watched}, {l.stalled, stalled}};
  for (int i = 0; i < rounds; ++i) {
    // As a sysop's terminal would, it takes what the watcher drew of the
    // last screen before the caller's next key: keys come far apart.
    l.watcher.readFor(1);
    nox::testing::waitUntilBlocked(l.watcher.pid());
    // Each door in turn goes first, so none always follows the same one.
    for (int d = 0; d < 3; ++d) {
      const Door& door = doors[(i + d) % 3];
      door.us.push_back(echoUs(door.line, BlockedIn::poll, kMenuMarker));
    }
    echo.push_back(echoUs(l.echo, BlockedIn::read, nullptr));
  }
  for (const auto* v : {&alone, &watched, &stalled, &echo}) {
    for (const double us : *v) {
      if (us < 0) {
        std::fprintf(stderr, "a key without an echo\n");
        return false;
      }
    }
  }
  const double a = nox::bench::median(alone), w = nox::bench::median(watched),
               s = nox::bench::median(stalled), e = nox::bench::median(echo);
  std::printf("%s, %d keys each, key to first byte back at the main menu, median (us)\n", phase,
              rounds);
  std::printf("  nobody watching  %7.1f\n", a);
  std::printf("  one watcher      %7.1f   ratio to nobody watching %5.2f (target <= 1.2)\n", w,
              w / a);
  std::printf("  stalled watcher  %7.1f   ratio to nobody watching %5.2f (target <= 1.2)\n", s,
              s / a);
  std::printf("  echo program     %7.1f   (cat on a raw pty, for scale)\n", e);
  return true;
}

int measure(int argc, char** argv) {
  using namespace nox::bench;
  const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  nox::testing::TempDir aloneDir, watchedDir, stalledDir;
  auto inDir = [&](const nox::testing::TempDir& dir) {
    auto options = benchDoor(dir);
    if (argc > 2) options.program = argv[2];
    return options;
  };
  PtyDoor alone(aloneDir.path(), inDir(aloneDir));
  PtyDoor watched(watchedDir.path(), inDir(watchedDir));
  PtyDoor stalled(stalledDir.path(), inDir(stalledDir));
  for (PtyDoor* door : {&alone, &watched, &stalled}) reachMainMenuOrThrow(*door);

  nox::testing::PtyDoorOptions watching{
      inDir(watchedDir).program, {"--watch"}, {"TERM=xterm-256color", "LC_ALL=C.UTF-8"}};
  PtyDoor watcher(watchedDir.path(), watching);
  if (!watcher.waitFor("of your choice", kBoundMs)) throw std::runtime_error("no watcher screen");
  const int never = nox::connectTo(watchPointIn(stalledDir.path()));
  if (never < 0) throw std::runtime_error("the stalled watcher could not connect");

  fs::create_directory(aloneDir.path() / "echo");
  PtyDoor echo(aloneDir.path() / "echo", {"/bin/cat", {}, {}, false, nox::testing::LineSetUp::raw});

  const Lines lines{alone, watched, watcher, stalled, echo};
  bool ok = measure(lines, rounds, "as the machine is");
  {
    BusyCores busy;
    std::printf("%zu spinning processes started\n", busy.count());
    ok = ok && measure(lines, rounds, "every core busy");
  }
  int queued = 0;
  ::ioctl(never, FIONREAD, &queued);
  std::printf("the stalled watcher holds %d bytes unread; the watcher drew %zu bytes\n", queued,
              watcher.received().size());
  ::close(never);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return nox::bench::measured([&] { return measure(argc, argv); });
}
