// The door beside the least a program could do for the same bytes, on the
// same kind of line, every figure as a ratio in one run:
//   - start-up: exec to the first screen behind a BBS, beside a C program
//     writing the same bytes;
//   - line system calls per key at the main menu and in a line (strace);
//   - processor time per key at the main menu, beside a program writing the
//     same bytes per key;
//   - key to echo, beside a raw echo program waiting in poll, on the
//     machine as it is and with every core busy (the bench on processor 0,
//     the programs on processor 1);
//   - resident size over many turns at the main menu;
//   - the proportional set size of many idle doors, beside as many echo
//     programs;
//   - the file syncs of a first visit of the month.
// The baselines are bench_baseline (bench/baseline.c), built beside it.
//
//   bench_limits [noxman [turns [idle doors]]]
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/busy_cores.h"
#include "bench/door_on_pty.h"
#include "bench/figures.h"

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;
using nox::bench::kBoundMs;
using nox::bench::kMenuMarker;
using nox::bench::kPauseMarker;
using nox::testing::BlockedIn;
using nox::testing::PtyDoor;
using nox::testing::PtyDoorOptions;

void expect(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

double usSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
}

struct Programs {
  std::string door;
  std::string baseline;
};

// One figure of the summary: what it is, the door's, the baseline's (0: none)
// and the goal for door / baseline (or for the door's own figure without a
// baseline).
struct Figure {
  std::string what;
  double door;
  double baseline;
  double goal;
  std::string unit;
};
std::vector<Figure> gSummary;

void note(std::string what, double door, double baseline, double goal, std::string unit) {
  gSummary.push_back({std::move(what), door, baseline, goal, std::move(unit)});
}

// Processor time and minor page faults of a process so far.
struct Spent {
  double cpuUs = 0;
  double faults = 0;
};

// Nanoseconds the process has run on a processor.
double cpuNs(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = -1;
  schedstat >> ns;
  return ns;
}

Spent spentBy(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  // After the name: state, ppid, pgrp, session, tty, tpgid, flags, minflt.
  for (int i = 0; i < 8 && fields >> field; ++i) {
  }
  return {cpuNs(pid) / 1000, std::atof(field.c_str())};
}

// --- start-up --------------------------------------------------------------

// A program started the way a BBS starts a door: a fresh pseudo-terminal as
// its standard input and output, nothing else open, in dir. Timed from just
// before the spawn until `done` holds for what arrived.
class Started {
 public:
  Started(const std::string& program, const std::vector<std::string>& args,
          const std::filesystem::path& dir) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    expect(master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0, "no pty");
    const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    expect(slave >= 0, "no pty slave");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, slave, 0);
    posix_spawn_file_actions_adddup2(&actions, slave, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    start_ = SteadyClock::now();
    const int failed =
        ::posix_spawn(&pid_, program.c_str(), &actions, &attr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(slave);
    expect(failed == 0, "cannot start " + program);
  }
  ~Started() {
    if (master_ >= 0) ::close(master_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  // Microseconds from the spawn until done(received) held.
  template <typename Done>
  double until(Done done) {
    char buf[4096];
    while (!done(received_)) {
      pollfd p{master_, POLLIN, 0};
      expect(::poll(&p, 1, kBoundMs) > 0, "no first screen");
      const ssize_t n = ::read(master_, buf, sizeof buf);
      expect(n > 0, "the line closed before the first screen");
      received_.append(buf, static_cast<std::size_t>(n));
    }
    return usSince(start_);
  }
  const std::string& received() const { return received_; }
  pid_t pid() const { return pid_; }
  // Hangs up and waits for the end, as a BBS whose caller has gone.
  void hangUp() {
    ::close(master_);
    master_ = -1;
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  SteadyClock::time_point start_;
  std::string received_;
};

std::string writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

void startUp(const Programs& p, const nox::testing::TempDir& dir, int rounds) {
  const std::string cfg = (dir.path() / "Nox.cfg").string();
  std::string screen;
  {
    Started first(p.door, {cfg}, dir.path());
    first.until([](const std::string& got) { return got.ends_with(kPauseMarker); });
    screen = first.received();
    first.hangUp();
  }
  const std::string screenFile = writeFile(dir.path() / "first-screen.bin", screen);
  std::vector<double> doorUs, cUs, doorCpu, cCpu, doorFaults, cFaults;
  for (int i = 0; i < rounds; ++i) {
    {
      Started door(p.door, {cfg}, dir.path());
      doorUs.push_back(
          door.until([](const std::string& got) { return got.ends_with(kPauseMarker); }));
      // A running process's figures lag until it stops; the door waits next.
      nox::testing::waitUntilBlocked(door.pid());
      const Spent spent = spentBy(door.pid());
      doorCpu.push_back(spent.cpuUs);
      doorFaults.push_back(spent.faults);
      door.hangUp();
    }
    {
      Started writer(p.baseline, {"screen", screenFile}, dir.path());
      cUs.push_back(
          writer.until([&](const std::string& got) { return got.size() >= screen.size(); }));
      nox::testing::waitUntilBlocked(writer.pid());
      const Spent spent = spentBy(writer.pid());
      cCpu.push_back(spent.cpuUs);
      cFaults.push_back(spent.faults);
      writer.hangUp();
    }
  }
  using nox::bench::median;
  const double d = median(doorUs), c = median(cUs);
  std::printf("start-up to the first screen (%zu bytes), %d rounds interleaved, median\n",
              screen.size(), rounds);
  std::printf("  door %8.0f us   C writer %8.0f us   ratio %5.2f\n", d, c, d / c);
  std::printf(
      "  of which on a processor: door %6.0f us, %4.0f page faults;"
      "  C writer %6.0f us, %4.0f page faults\n",
      median(doorCpu), median(doorFaults), median(cCpu), median(cFaults));
  note("start-up to the first screen", d, c, 1.5, "us");
}

// --- system calls per key -------------------------------------------------

// strace attached to a process while it lives; stop() detaches and returns
// every call it saw, one line each.
class Tracer {
 public:
  explicit Tracer(pid_t pid)
      : out_(std::filesystem::temp_directory_path() /
             ("bench-limits-" + std::to_string(::getpid()) + ".strace")) {
    const std::string pidText = std::to_string(pid);
    std::vector<std::string> argv{"strace", "-qq", "-o", out_.string(), "-p", pidText};
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed =
        ::posix_spawnp(&tracer_, "strace", &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    expect(failed == 0, "strace cannot be started");
    const auto until = SteadyClock::now() + std::chrono::milliseconds(kBoundMs);
    while (tracerOf(pid) == 0) {
      expect(SteadyClock::now() < until, "strace never attached");
      ::usleep(1000);
    }
  }
  ~Tracer() {
    if (tracer_ > 0) stop();
    std::filesystem::remove(out_);
  }
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;

  std::vector<std::string> stop() {
    ::kill(tracer_, SIGINT);
    ::waitpid(tracer_, nullptr, 0);
    tracer_ = -1;
    std::vector<std::string> calls;
    std::ifstream in(out_);
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
  }

 private:
  static pid_t tracerOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("TracerPid:")) return std::atoi(line.c_str() + 10);
    }
    return 0;
  }

  std::filesystem::path out_;
  pid_t tracer_ = -1;
};

// A call on the caller's line: its descriptor (0 or 1) is the first argument,
// or among those a poll watches.
bool onTheLine(const std::string& call) {
  const std::size_t open = call.find('(');
  if (open == std::string::npos) return false;
  const std::string name = call.substr(0, open);
  if (name == "poll" || name == "ppoll" || name == "restart_syscall") {
    return call.find("fd=0,") != std::string::npos || call.find("fd=1,") != std::string::npos ||
           name == "restart_syscall";
  }
  return call.compare(open + 1, 2, "0,") == 0 || call.compare(open + 1, 2, "1,") == 0;
}

struct CallCount {
  double line = 0;
  double all = 0;
  std::string kinds;  // the line's calls by name, for the reader
};

CallCount countCalls(const std::vector<std::string>& calls, int keys) {
  std::map<std::string, int> byName;
  int line = 0;
  for (const std::string& call : calls) {
    if (!onTheLine(call)) continue;
    ++line;
    ++byName[call.substr(0, call.find('('))];
  }
  std::ostringstream kinds;
  for (const auto& [name, count] : byName) {
    kinds << name << ' ' << static_cast<double>(count) / keys << "  ";
  }
  return {static_cast<double>(line) / keys, static_cast<double>(calls.size()) / keys, kinds.str()};
}

// Types each key once the door waits, until marker comes back after it.
void typeEach(PtyDoor& door, const std::vector<std::string>& keys,
              const std::vector<std::string>& markers) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::size_t from = door.received().size();
    door.typeAhead(keys[i]);
    expect(door.waitFor(markers[i % markers.size()], kBoundMs, from), markers[i % markers.size()]);
    nox::testing::waitUntilBlocked(door.pid());
  }
}

// The door in the wager's amount line.
void reachWagerAmount(PtyDoor& door) {
  nox::bench::reachMainMenuOrThrow(door);
  const std::pair<const char*, const char*> steps[] = {{"1", kPauseMarker},
                                                       {"\r", "What do you select? "},
                                                       {"1", kPauseMarker},
                                                       {"\r", "   ? "},
                                                       {"w", "wish to wager? "}};
  for (const auto& [key, next] : steps) {
    door.type(key);
    expect(door.readUntil(next, kBoundMs).ends_with(next), next);
  }
}

struct Doors {
  PtyDoor& menu;
  PtyDoor& wager;
};

void callsPerKey(Doors doors, int keys) {
  const auto measure = [&](PtyDoor& door, const std::vector<std::string>& typed,
                           const std::vector<std::string>& markers) {
    nox::testing::waitUntilBlocked(door.pid());
    Tracer tracer(door.pid());
    std::vector<std::string> all;
    for (int i = 0; i < keys; ++i) all.push_back(typed[i % typed.size()]);
    typeEach(door, all, markers);
    return countCalls(tracer.stop(), keys);
  };
  const CallCount menu = measure(doors.menu, {"5"}, {kMenuMarker});
  // A digit, then DEL erasing it, so the amount stays short.
  const CallCount wager = measure(doors.wager, {"7", "\x7f"}, {"7", "\b \b"});
  std::printf("system calls per key, %d keys each (strace)\n", keys);
  std::printf("  main menu:   line %5.2f  all %5.2f   %s\n", menu.line, menu.all,
              menu.kinds.c_str());
  std::printf("  wager line:  line %5.2f  all %5.2f   %s\n", wager.line, wager.all,
              wager.kinds.c_str());
  note("line system calls per key, main menu", menu.line, 0, 4, "calls");
  note("line system calls per key, wager line", wager.line, 0, 4, "calls");
}

// --- processor time per key ------------------------------------------------

// What the door sends for one key at the main menu: the echo and the menu again.
std::string menuReply(PtyDoor& door) {
  nox::testing::waitUntilBlocked(door.pid());
  const std::size_t from = door.received().size();
  door.typeAhead("5");
  expect(door.waitFor(kMenuMarker, kBoundMs, from), "the menu again");
  nox::testing::waitUntilBlocked(door.pid());
  return door.received().substr(from);
}

double nsPerKey(PtyDoor& program, int keys, const std::string& reply) {
  nox::testing::waitUntilBlocked(program.pid());
  const double before = cpuNs(program.pid());
  for (int i = 0; i < keys; ++i) {
    const std::size_t from = program.received().size();
    program.typeAhead("5");
    expect(program.waitUntil(
               [&](const std::string& got) { return got.size() >= from + reply.size(); }, kBoundMs),
           "the reply");
  }
  nox::testing::waitUntilBlocked(program.pid());
  return (cpuNs(program.pid()) - before) / keys;
}

PtyDoorOptions baselineOn(const Programs& p, std::vector<std::string> args) {
  return {p.baseline, std::move(args), {}, false, nox::testing::LineSetUp::raw};
}

void cpuPerKey(const Programs& p, PtyDoor& menu, const nox::testing::TempDir& dir, int keys) {
  const std::string reply = menuReply(menu);
  const std::string replyFile = writeFile(dir.path() / "menu-reply.bin", reply);
  PtyDoor writer(dir.path(), baselineOn(p, {"reply", replyFile}));
  std::vector<double> doorNs, writerNs;
  for (int round = 0; round < 5; ++round) {
    doorNs.push_back(nsPerKey(menu, keys, reply));
    writerNs.push_back(nsPerKey(writer, keys, reply));
  }
  const double d = nox::bench::median(doorNs) / 1000, w = nox::bench::median(writerNs) / 1000;
  std::printf("processor time per key at the main menu (%zu bytes back), 5 x %d keys, median\n",
              reply.size(), keys);
  std::printf("  door %6.1f us   writer of the same bytes %6.1f us   ratio %5.2f\n", d, w, d / w);
  note("CPU per key at the main menu", d, w, 1.5, "us");
}

// --- key to echo ------------------------------------------------------------

// Microseconds from a key until its first byte comes back, typed once the
// program waits; then reads on until `settle` so the next round starts on a
// quiet line. -1 when nothing came back.
double echoUs(PtyDoor& line, char key, const char* settle) {
  nox::testing::waitUntilBlocked(line.pid());
  const std::size_t before = line.received().size();
  const auto start = SteadyClock::now();
  line.typeAhead(std::string(1, key));
  if (!line.waitUntil([&](const std::string& got) { return got.size() > before; }, 5000)) {
    return -1;
  }
  const double us = usSince(start);
  // From this key's bytes on: what came before may hold the marker too.
  if (settle != nullptr && !line.waitFor(settle, kBoundMs, before)) return -1;
  return us;
}

// The bench on one processor and every program it times on another, so a
// program's figure never depends on where the scheduler happened to put it.
void pinForLatency(std::initializer_list<pid_t> programs) {
  const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (cores < 2) return;
  cpu_set_t bench, timed;
  CPU_ZERO(&bench);
  CPU_ZERO(&timed);
  CPU_SET(0, &bench);
  CPU_SET(1, &timed);
  ::sched_setaffinity(0, sizeof bench, &bench);
  for (const pid_t pid : programs) ::sched_setaffinity(pid, sizeof timed, &timed);
}

void echoLatency(Doors doors, PtyDoor& echo, int rounds, const char* phase) {
  std::vector<double> menuUs, wagerUs, echoUsAll;
  for (int i = 0; i < rounds; ++i) {
    // "5" is no choice: the door echoes it and draws the menu again.
    menuUs.push_back(echoUs(doors.menu, '5', kMenuMarker));
    echoUsAll.push_back(echoUs(echo, '5', nullptr));
    const char key = i % 2 == 0 ? '7' : '\x7f';
    wagerUs.push_back(echoUs(doors.wager, key, i % 2 == 0 ? "7" : "\b \b"));
    echoUsAll.push_back(echoUs(echo, key, nullptr));
  }
  for (const auto* v : {&menuUs, &wagerUs, &echoUsAll}) {
    expect(std::none_of(v->begin(), v->end(), [](double us) { return us < 0; }),
           "a key without an echo");
  }
  const double m = nox::bench::median(menuUs), w = nox::bench::median(wagerUs),
               e = nox::bench::median(echoUsAll);
  std::printf("key to first byte back, %s, %d keys each, median\n", phase, rounds);
  std::printf(
      "  main menu %6.1f us   wager line %6.1f us   echo program %6.1f us"
      "   ratios %5.2f %5.2f\n",
      m, w, e, m / e, w / e);
  note(std::string("key to echo, main menu, ") + phase, m, e, 1.2, "us");
  note(std::string("key to echo, wager line, ") + phase, w, e, 1.2, "us");
}

// --- memory -----------------------------------------------------------------

// A kB figure of /proc/PID/<file>, as "Name:   123 kB".
double kbOf(pid_t pid, const char* file, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(name + ":")) return std::atof(line.c_str() + name.size() + 1);
  }
  return -1;
}

void residentOverTurns(PtyDoor& menu, int turns) {
  nox::testing::waitUntilBlocked(menu.pid());
  const int warmUp = std::min(1000, turns / 10);
  double first = 0, peak = 0;
  for (int i = 0; i < turns; ++i) {
    const std::size_t from = menu.received().size();
    menu.typeAhead("5");
    expect(menu.waitFor(kMenuMarker, kBoundMs, from), "the menu again");
    if (i + 1 == warmUp) first = kbOf(menu.pid(), "status", "VmRSS");
    if (i + 1 >= warmUp) peak = std::max(peak, kbOf(menu.pid(), "status", "VmHWM"));
  }
  nox::testing::waitUntilBlocked(menu.pid());
  const double last = kbOf(menu.pid(), "status", "VmRSS");
  std::printf("resident size over %d turns at the main menu\n", turns);
  std::printf("  after %d turns %6.0f kB   at the end %6.0f kB   peak %6.0f kB\n", warmUp, first,
              last, peak);
  note("resident size growth over the turns", last - first, 0, 0, "kB");
}

double totalPss(const std::vector<std::unique_ptr<PtyDoor>>& programs) {
  double kb = 0;
  for (const auto& p : programs) kb += kbOf(p->pid(), "smaps_rollup", "Pss");
  return kb;
}

void idleDoors(const Programs& p, const nox::testing::TempDir& dir, int count) {
  std::vector<std::unique_ptr<PtyDoor>> doors, echoes;
  for (int node = 1; node <= count; ++node) {
    const std::string cfg =
        nox::testing::writeGapNode(dir, node, "Idle Caller " + std::to_string(node), "U");
    doors.push_back(std::make_unique<PtyDoor>(dir.path(), PtyDoorOptions{p.door, {cfg}}));
  }
  for (auto& door : doors) {
    expect(door->waitFor(kPauseMarker, 4 * kBoundMs), "an idle door's first screen");
    nox::testing::waitUntilBlocked(door->pid());
  }
  const double doorKb = totalPss(doors);
  doors.clear();
  for (int i = 0; i < count; ++i) {
    echoes.push_back(std::make_unique<PtyDoor>(dir.path(), baselineOn(p, {"echo"})));
  }
  for (auto& echo : echoes) nox::testing::waitUntilBlocked(echo->pid());
  const double echoKb = totalPss(echoes);
  std::printf("proportional set size of %d idle programs\n", count);
  std::printf("  doors at the first pause %8.0f kB   echo programs %8.0f kB   ratio %5.2f\n",
              doorKb, echoKb, doorKb / echoKb);
  note("PSS of the idle doors", doorKb, echoKb, 2.5, "kB");
}

// --- file syncs -------------------------------------------------------------

// A first visit of the month, from the start to the end of the day, under
// strace -f: each file's syncs, by path.
void syncsOfAFirstVisit(const Programs& p) {
  nox::testing::TempDir dir;
  auto options = nox::bench::benchDoor(dir);
  const std::filesystem::path trace = dir.path() / "syncs.strace";
  options.args.insert(options.args.begin(),
                      {"-f", "-qq", "-y", "-o", trace.string(), "-e",
                       "trace=fsync,fdatasync,sync_file_range,syncfs", p.door});
  options.program = "/usr/bin/strace";
  {
    // The door's pid is strace's here, which never waits in poll: each key
    // goes once its prompt is seen, since the door asks only then.
    PtyDoor door(dir.path(), options);
    for (int pause = 0; pause < 4; ++pause) {
      expect(door.readUntil(kPauseMarker, kBoundMs).ends_with(kPauseMarker), kPauseMarker);
      door.typeAhead("\r");
    }
    expect(door.readUntil(kMenuMarker, kBoundMs).ends_with(kMenuMarker), kMenuMarker);
    door.typeAhead("4");
    const char* question = "score's (Y) / N : ";
    if (door.readUntil(question, 2000).ends_with(question)) door.typeAhead("n");
    expect(door.waitExit(kBoundMs).has_value(), "the end of the visit");
  }
  std::map<std::string, int> byFile;
  int total = 0;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const std::size_t open = line.find('<'), close = line.find('>');
    if (line.find("sync") == std::string::npos || open == std::string::npos) continue;
    std::string path = line.substr(open + 1, close - open - 1);
    path = std::filesystem::path(path).filename().string();
    ++byFile[path];
    ++total;
  }
  std::printf("file syncs in a first visit of the month: %d\n ", total);
  for (const auto& [file, n] : byFile) std::printf(" %s %d", file.c_str(), n);
  std::printf("\n");
  note("file syncs in a first visit of the month", total, 0, 0, "syncs");
}

// --- the run ----------------------------------------------------------------

void summary() {
  std::printf("\n%-44s %12s %12s %8s %8s\n", "figure", "door", "baseline", "ratio", "goal");
  for (const Figure& f : gSummary) {
    const bool ratio = f.baseline > 0;
    std::printf("%-44s %10.1f %s", f.what.c_str(), f.door, f.unit.c_str());
    if (ratio) {
      std::printf(" %10.1f %s %8.2f %8.2f\n", f.baseline, f.unit.c_str(), f.door / f.baseline,
                  f.goal);
    } else if (f.goal > 0) {
      std::printf(" %12s %8s %8.2f\n", "", "", f.goal);
    } else {
      std::printf("\n");
    }
  }
}

int measure(int argc, char** argv) {
  // Absolute, since each program starts in a door directory of its own.
  const Programs p{std::filesystem::absolute(argc > 1 ? argv[1] : NOXMAN_BINARY).string(),
                   BENCH_BASELINE};
  const int turns = argc > 2 ? std::max(100, std::atoi(argv[2])) : 100'000;
  const int idle = argc > 3 ? std::max(1, std::atoi(argv[3])) : 250;
  nox::testing::TempDir dir;
  nox::testing::writeGapDoor(dir, "Bench Caller", 600, NOX_SOURCE_DIR "/data/nox.dat");
  std::printf("door: %s\n", p.door.c_str());
  startUp(p, dir, 31);

  nox::testing::TempDir menuDir, wagerDir;
  auto inDir = [&](const nox::testing::TempDir& d) {
    auto options = nox::bench::benchDoor(d);
    options.program = p.door;
    return options;
  };
  PtyDoor menu(menuDir.path(), inDir(menuDir));
  PtyDoor wager(wagerDir.path(), inDir(wagerDir));
  nox::bench::reachMainMenuOrThrow(menu);
  reachWagerAmount(wager);
  PtyDoor echo(menuDir.path(), baselineOn(p, {"echo"}));

  callsPerKey({menu, wager}, 200);
  cpuPerKey(p, menu, menuDir, 1000);
  pinForLatency({menu.pid(), wager.pid(), echo.pid()});
  echoLatency({menu, wager}, echo, 300, "quiet");
  {
    nox::bench::BusyCores busy;
    echoLatency({menu, wager}, echo, 300, "every core busy");
  }
  residentOverTurns(menu, turns);
  idleDoors(p, dir, idle);
  syncsOfAFirstVisit(p);
  summary();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return nox::bench::measured([&] { return measure(argc, argv); });
}
