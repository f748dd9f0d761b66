// Writes the door makes per key over a scripted visit, and how fast its
// largest screen (the story) reaches the caller beside one write of the
// same bytes on a raw pseudo-terminal.
//
//   bench_line_writes [rounds] [noxman]   (the door built with this bench
//   by default; another build's noxman compares a different version)
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/door_on_pty.h"
#include "bench/figures.h"
#include "tests/support/process_wait.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using nox::testing::PtyDoor;

// Write-family calls the process has made (all descriptors, files too).
long writeCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = -1;
  while (io >> key >> value) {
    if (key == "syscw:") return value;
  }
  return -1;
}

struct Step {
  const char* prompt;  // what the door shows before it waits
  const char* keys;    // typed one at a time, each once the door waits
};

// Title to the end of the day, with a bet of 12 and a few score looks.
constexpr Step kVisit[] = {
    {nox::bench::kPauseMarker, "\r"},
    {nox::bench::kPauseMarker, "\r"},
    {nox::bench::kPauseMarker, "\r"},
    {nox::bench::kPauseMarker, "\r"},
    {nox::bench::kMenuMarker, "1"},
    {nox::bench::kPauseMarker, "\r"},
    {"What do you select? ", "1"},
    {nox::bench::kPauseMarker, "\r"},
    {"   ? ", "w"},
    {"wish to wager? ", "12\r"},
    {"between 1 and 3 ! ", "1"},
    {nox::bench::kPauseMarker, "\r"},
    {")o ", "n"},
    {"   ? ", "y"},
    {"   ? ", "y"},
    {"   ? ", "y"},
    {"   ? ", "q"},
    {"What do you select? ", "2"},
};

void expect(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

void writesPerKey(const std::string& program) {
  nox::testing::TempDir dir;
  auto options = nox::bench::benchDoor(dir);
  options.program = program;
  PtyDoor door(dir.path(), options);
  long keys = 0;
  long firstWrites = -1;
  for (const Step& step : kVisit) {
    expect(door.readUntil(step.prompt, nox::bench::kBoundMs).ends_with(step.prompt), step.prompt);
    for (const char* k = step.keys; *k != '\0'; ++k) {
      door.type(std::string(1, *k));
      // The door waits again once the key is taken; then its count is still.
      nox::testing::waitUntilBlocked(door.pid());
      if (firstWrites < 0) firstWrites = writeCalls(door.pid());
      ++keys;
    }
  }
  const char* question = "score's (Y) / N : ";
  expect(door.readUntil(question, nox::bench::kBoundMs).ends_with(question), question);
  nox::testing::waitUntilBlocked(door.pid());
  const long writes = writeCalls(door.pid()) - firstWrites;
  const long counted = keys - 1;  // the writes after the first key, up to the last wait
  std::printf("writes per key over a scripted visit (%ld keys, %zu bytes received)\n", counted,
              door.received().size());
  std::printf("  write calls: %ld   per key: %.2f (target <= 3)\n", writes,
              static_cast<double>(writes) / static_cast<double>(counted));
  door.type("n");
  door.waitExit(nox::bench::kBoundMs);
}

// The master and raw slave of a fresh pseudo-terminal.
struct Pty {
  int master = -1, slave = -1;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
  }
  ~Pty() {
    ::close(slave);
    ::close(master);
  }
};

// Microseconds for one write of bytes to arrive whole at the master.
double oneWriteUs(Pty& pty, const std::string& bytes) {
  std::string got;
  char buf[8192];
  const auto start = SteadyClock::now();
  if (::write(pty.slave, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    return -1;
  }
  while (got.size() < bytes.size()) {
    const ssize_t n = ::read(pty.master, buf, sizeof buf);
    if (n <= 0) return -1;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
}

void storyThroughput(const std::string& program, int rounds) {
  nox::testing::TempDir dir;
  auto options = nox::bench::benchDoor(dir);
  options.program = program;
  PtyDoor door(dir.path(), options);
  nox::bench::reachMainMenuOrThrow(door);
  const char* computer = "What do you select? ";
  door.type("1");
  expect(door.readUntil(nox::bench::kPauseMarker).ends_with(nox::bench::kPauseMarker), "intro");
  door.type("\r");
  Pty pty;
  std::vector<double> doorUs, writeUs;
  std::string story;
  for (int i = 0; i < rounds; ++i) {
    expect(door.readUntil(computer, nox::bench::kBoundMs).ends_with(computer), computer);
    nox::testing::waitUntilBlocked(door.pid());
    const std::size_t from = door.received().size();
    const auto start = SteadyClock::now();
    door.typeAhead("1");
    expect(door.waitFor(nox::bench::kPauseMarker, nox::bench::kBoundMs, from), "story");
    doorUs.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count());
    story = door.readUntil(nox::bench::kPauseMarker);
    writeUs.push_back(oneWriteUs(pty, story));
    door.type("\r");
    expect(door.readUntil("   ? ", nox::bench::kBoundMs).ends_with("   ? "), "action menu");
    door.type("q");
  }
  const double d = nox::bench::median(doorUs), w = nox::bench::median(writeUs);
  const double mb = static_cast<double>(story.size());
  std::printf("the story screen, %zu bytes, %d rounds interleaved (median)\n", story.size(),
              rounds);
  std::printf("  door, key to whole screen: %8.1f us  %8.2f MB/s\n", d, mb / d);
  std::printf("  one write of the bytes:    %8.1f us  %8.2f MB/s\n", w, mb / w);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 100;
  const std::string program = argc > 2 ? argv[2] : NOXMAN_BINARY;
  try {
    writesPerKey(program);
    storyThroughput(program, rounds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the visit went astray: %s\n", e.what());
    return 1;
  }
  return 0;
}
