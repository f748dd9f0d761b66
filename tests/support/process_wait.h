#pragma once
// Header only, so the benchmarks can use it without the test support library.
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>

namespace nox::testing {

// Returns once the process sleeps in a kernel wait whose name holds `in`
// (poll() by default; an empty `in` accepts any sleep), or after about two
// seconds. The door throws away what a caller typed before its question, so
// tests and benchmarks type only then, as a person would.
inline void waitUntilSleepingIn(pid_t pid, std::string_view in = "poll") {
  const std::string proc = "/proc/" + std::to_string(pid);
  for (int i = 0; i < 20000; ++i) {
    std::ifstream statFile(proc + "/stat"), wchanFile(proc + "/wchan");
    std::string stat, wchan;
    std::getline(statFile, stat);
    std::getline(wchanFile, wchan);
    const std::size_t close = stat.rfind(')');
    const bool sleeping =
        close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'S';
    if (sleeping && wchan.find(in) != std::string::npos) return;
    ::usleep(100);
  }
}

}  // namespace nox::testing
