// Key-to-echo latency over a pseudo-terminal: the door at its main menu
// (a menu key is echoed before the menu is drawn again) beside a trivial
// raw-mode echo child on the same kind of line.
#include <algorithm>
#include <vector>

#include "bench/door_on_pty.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Microseconds from writing key until its first byte comes back; then reads
// on until `settle` so the next round starts on a quiet line.
double oneRound(int master, pid_t reader, const std::string& sleepsIn, char key,
                const std::string& settle) {
  nox::bench::waitUntilAsleep(reader, sleepsIn);
  const auto start = SteadyClock::now();
  nox::bench::typeKeys(master, std::string(1, key));
  pollfd p{master, POLLIN, 0};
  if (::poll(&p, 1, 5000) <= 0) return -1;
  const double us = std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
  if (!settle.empty())
    nox::bench::readUntil(master, settle);
  else {
    char buf[64];
    [[maybe_unused]] ssize_t n = ::read(master, buf, sizeof buf);
  }
  return us;
}

struct Figures {
  double median, p99;
};

Figures figures(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

[[noreturn]] void echoChild(int slave) {
  termios t{};
  ::tcgetattr(slave, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave, TCSANOW, &t);
  char c;
  while (::read(slave, &c, 1) == 1) {
    if (::write(slave, &c, 1) != 1) break;
  }
  ::_exit(0);
}

struct Line {
  nox::bench::PtyPair pty;
  pid_t pid = -1;
};

Line startEchoChild() {
  Line l{nox::bench::openPty(), -1};
  l.pid = ::fork();
  if (l.pid == 0) {
    ::close(l.pty.master);
    echoChild(l.pty.slave);
  }
  ::close(l.pty.slave);
  return l;
}

Line startDoor(const std::filesystem::path& dir) {
  Line l{nox::bench::openPty(), -1};
  l.pid = nox::bench::spawnOn(l.pty.slave, dir, NOXMAN_BINARY, (dir / "Nox.cfg").c_str());
  ::close(l.pty.slave);
  return l;
}

void stop(const Line& l) {
  ::close(l.pty.master);
  ::waitpid(l.pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nox::bench;
  const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
  const auto dir = makeDoorDir();
  // The echo child first: forked without exec it would keep the door's
  // master open, and the door would never see its line hang up.
  const Line echo = startEchoChild();
  const Line door = startDoor(dir);
  if (!reachMainMenu(door.pty.master, door.pid)) {
    std::fprintf(stderr, "the door did not reach its main menu\n");
    return 1;
  }
  // Rounds alternate, so both lines see the same load on the machine.
  std::vector<double> doorUs, echoUs;
  for (int i = 0; i < rounds; ++i) {
    // "5" is no choice: the door echoes it and draws the menu again.
    doorUs.push_back(oneRound(door.pty.master, door.pid, "poll", '5', kMenuMarker));
    echoUs.push_back(oneRound(echo.pty.master, echo.pid, "", '5', ""));
  }
  stop(door);
  stop(echo);
  std::filesystem::remove_all(dir);
  const auto lost = [](const std::vector<double>& us) {
    return std::count_if(us.begin(), us.end(), [](double v) { return v < 0; });
  };
  if (lost(doorUs) > 0 || lost(echoUs) > 0) {
    std::fprintf(stderr, "keys without an echo: door %ld, echo child %ld\n",
                 static_cast<long>(lost(doorUs)), static_cast<long>(lost(echoUs)));
    return 1;
  }
  const Figures d = figures(doorUs), e = figures(echoUs);
  std::printf("key-to-echo over a pty, %d keys each, rounds interleaved (microseconds)\n", rounds);
  std::printf("  door at its main menu: median %8.1f  p99 %8.1f\n", d.median, d.p99);
  std::printf("  raw-mode echo child:   median %8.1f  p99 %8.1f\n", e.median, e.p99);
  std::printf("  ratio door/echo:       median %8.2f  p99 %8.2f (target <= 1.5)\n",
              d.median / e.median, d.p99 / e.p99);
  return 0;
}
