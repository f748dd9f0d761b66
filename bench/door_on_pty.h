#pragma once
// The real door in BBS mode on a pseudo-terminal in a fresh door directory,
// for the line benchmarks. Header only: every bench/*.cpp is its own program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/support/process_wait.h"

namespace nox::bench {

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A door directory with a GAP drop file for one caller on COM1.
inline std::filesystem::path makeDoorDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nox-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::perror("mkdtemp");
  const std::filesystem::path dir = pattern;
  const std::string d = dir.string();
  writeFile(dir / "Nox.cfg", "Bench BBS\r\nSy\r\nOp\r\n" + d + "/DOOR.SYS\r\n" + d +
                                 "/color.scr\r\n" + d + "/mono.bbs\r\nNO\r\nN\r\nU\r\n");
  writeFile(dir / "board.txt", "GAP\r\n");
  std::string doorSys = "COM1:\n";
  for (int line = 2; line <= 25; ++line) {
    doorSys += line == 10 ? "Bench Caller" : line == 19 ? "60" : line == 20 ? "GR" : "0";
    doorSys += '\n';
  }
  writeFile(dir / "DOOR.SYS", doorSys);
  // The build names sources by absolute path, so the starter data sits two
  // folders above this header.
  const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path().parent_path();
  std::filesystem::copy_file(data / "data/nox.dat", dir / "nox.dat");
  return dir;
}

struct PtyPair {
  int master = -1;
  int slave = -1;
};

inline PtyPair openPty() {
  PtyPair p;
  p.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ::grantpt(p.master);
  ::unlockpt(p.master);
  p.slave = ::open(::ptsname(p.master), O_RDWR | O_NOCTTY);
  return p;
}

// Starts argv[0] with the slave as fd 0 and 1, stderr to /dev/null.
inline pid_t spawnOn(int slave, const std::filesystem::path& dir, const char* program,
                     const char* arg) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setsid();
  ::dup2(slave, 0);
  ::dup2(slave, 1);
  const int devNull = ::open("/dev/null", O_WRONLY);
  ::dup2(devNull, 2);
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  ::execl(program, program, arg, static_cast<char*>(nullptr));
  ::_exit(127);
}

// Reads from fd until marker has arrived or waitMs pass; true when it came.
inline bool readUntil(int fd, const std::string& marker, int waitMs = 5000) {
  std::string got;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (got.find(marker) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now())
                          .count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// The door discards type-ahead; a caller types once it waits, as a human would.
inline void waitUntilAsleep(pid_t pid, std::string_view in = "poll") {
  nox::testing::waitUntilSleepingIn(pid, in);
}

inline void typeKeys(int fd, const std::string& keys) {
  if (::write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    std::perror("write");
  }
}

constexpr const char* kPauseMarker = "] to continue...";
constexpr const char* kMenuMarker = "of your choice: ";

// Leads the caller through the titles, champion and statistics to the main menu.
inline bool reachMainMenu(int master, pid_t door) {
  for (int pause = 0; pause < 4; ++pause) {
    if (!readUntil(master, kPauseMarker)) return false;
    waitUntilAsleep(door);
    typeKeys(master, "\r");
  }
  return readUntil(master, kMenuMarker);
}

}  // namespace nox::bench
