// Processor time the door uses while it waits at a prompt for ten seconds.
// A door that polls in a loop shows up here; one that sleeps in poll() does not.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bench/door_on_pty.h"

namespace {

double cpuSeconds(clockid_t clock) {
  timespec ts{};
  if (::clock_gettime(clock, &ts) != 0) return -1;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

int measure(int argc, char** argv) {
  using namespace nox::bench;
  const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
  nox::testing::TempDir dir;
  nox::testing::PtyDoor door(dir.path(), benchDoor(dir));
  reachMainMenuOrThrow(door);
  clockid_t doorClock{};
  if (::clock_getcpuclockid(door.pid(), &doorClock) != 0) {
    std::fprintf(stderr, "no processor clock for the door\n");
    return 1;
  }
  const double before = cpuSeconds(doorClock);
  ::sleep(static_cast<unsigned>(idleSeconds));
  const double idle = cpuSeconds(doorClock) - before;

  door.hangUp();  // the door saves and leaves
  if (!door.waitExit(kBoundMs)) {
    std::fprintf(stderr, "the door did not end after the hang-up\n");
    return 1;
  }
  // The door is the only child this program has waited for.
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const double whole = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("idle at the main menu for %d s: %.6f s of processor time (target < 0.01 s)\n",
              idleSeconds, idle);
  std::printf("whole visit (start-up, idle, hang-up, save): %.6f s user+system (getrusage)\n",
              whole);
  return idle < 0.01 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  return nox::bench::measured([&] { return measure(argc, argv); });
}
