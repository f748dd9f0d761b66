#pragma once
// Header only, so the benchmarks can use it without the test support library.
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace nox::testing {

// What the process is blocked in: poll() as the door is while it waits for
// a key, or read() as a plain echo program is.
enum class BlockedIn { poll, read };

inline bool isCall(BlockedIn in, long call) {
  if (in == BlockedIn::read) return call == SYS_read;
  // A poll stopped and resumed (a tracer that came and went) waits on as this.
  if (call == SYS_restart_syscall) return true;
#ifdef SYS_poll
  if (call == SYS_poll) return true;
#endif
#ifdef SYS_select
  if (call == SYS_select) return true;
#endif
  return call == SYS_ppoll || call == SYS_pselect6;
}

// The state letter of /proc/PID/stat (R, S, D, Z, ...); 0 once it is gone.
inline char processState(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(file, stat);
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && stat.size() > close + 2 ? stat[close + 2] : '\0';
}

// Whether the process pauses between its tries for a lock on dir, as the
// door's files wait for one: asleep with a descriptor of dir open. dir is
// compared as the kernel names it, so it must be canonical.
inline bool pausesForTheLockOf(pid_t pid, const std::filesystem::path& dir) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream file(proc + "/syscall");
  long call = -1;
  if (!(file >> call) || (call != SYS_clock_nanosleep && call != SYS_nanosleep)) return false;
  std::error_code ignored;
  for (const auto& fd : std::filesystem::directory_iterator(proc + "/fd", ignored)) {
    if (std::filesystem::read_symlink(fd.path(), ignored) == dir) return true;
  }
  return false;
}

// Returns once the process is blocked in that call, read from
// /proc/PID/syscall (the call's number while it is blocked, "running"
// otherwise). Throws when the process ends first or boundMs pass: a test
// that types then would lose its keys, since the door throws away what a
// caller typed before its question.
inline void waitUntilBlocked(pid_t pid, BlockedIn in = BlockedIn::poll, int boundMs = 20000) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  std::string last = "nothing";
  while (std::chrono::steady_clock::now() < until) {
    const char state = processState(pid);
    if (state == '\0' || state == 'Z' || state == 'X') {
      throw std::runtime_error("process " + std::to_string(pid) + " ended before it blocked");
    }
    std::ifstream file(path);
    std::getline(file, last);
    char* end = nullptr;
    const long call = std::strtol(last.c_str(), &end, 10);
    if (end != last.c_str() && isCall(in, call)) return;
    ::usleep(200);
  }
  throw std::runtime_error("process " + std::to_string(pid) + " never blocked in " +
                           (in == BlockedIn::poll ? "poll" : "read") + " within " +
                           std::to_string(boundMs) + " ms; " + path + ": " + last);
}

}  // namespace nox::testing
