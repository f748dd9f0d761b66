#include "files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "files/file_io.h"
#include "files/text_file.h"

namespace nox {
namespace {

std::string directoryToLock(const std::string& guardedPath) {
  // Finding the name looked at it already: whether it is a link is known.
  const KeptLooks once;
  return directoryOf(fileBehindLinks(resolvePath(guardedPath)));
}

int openDirectory(const std::string& dir) {
  return openOrFail(dir, O_RDONLY | O_DIRECTORY, "open the directory to lock");
}

int flockOperation(LockUse use) {
  return use == LockUse::read ? LOCK_SH : LOCK_EX;
}

// 0 once held, EWOULDBLOCK while another process holds it, else the failure.
int tryLock(int fd, LockUse use) {
  return retryingOnSignal([&] { return ::flock(fd, flockOperation(use) | LOCK_NB); }) == 0 ? 0
                                                                                           : errno;
}

std::string seconds(std::int64_t ms) {
  return std::to_string((ms + 500) / 1000) + " s";
}

// "process 123 (noxman)": the name the kernel keeps for it, when it can be read.
std::string processText(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  std::string text = "process " + std::to_string(pid);
  return name.empty() ? text : text + " (" + name + ")";
}

// A line of /proc/locks, "1: FLOCK  ADVISORY  WRITE 123 fd:01:4567 0 EOF",
// names a holder of a lock on the inode; a waiter's line has "->" after the
// number.
long holderOnLine(const std::string& line, dev_t device, ino_t inode) {
  std::istringstream in(line);
  std::string number, kind, mode, access, where;
  long pid = 0;
  if (!(in >> number >> kind) || kind == "->" || !(in >> mode >> access >> pid >> where)) return 0;
  unsigned deviceMajor = 0, deviceMinor = 0;
  unsigned long long lineInode = 0;
  if (std::sscanf(where.c_str(), "%x:%x:%llu", &deviceMajor, &deviceMinor, &lineInode) != 3) {
    return 0;
  }
  const bool same = deviceMajor == major(device) && deviceMinor == minor(device) &&
                    lineInode == static_cast<unsigned long long>(inode);
  return same ? pid : 0;
}

// The kernel hands /proc/locks out a page at a time and takes up the next
// read where the count of lines says: a lock taken or dropped before that
// seam shifts what follows, and a line there shows twice or not at all. A
// holder keeps its lock all the while, so it is in the other passes; on a
// machine busy locking, a holder was seen missing from three passes in a
// row, so while none is named more are read.
constexpr int kLocksPasses = 3;
constexpr int kMostLocksPasses = 40;

std::string locksText() {
  std::ifstream locks("/proc/locks");
  return std::string(std::istreambuf_iterator<char>(locks), {});
}

}  // namespace

FileLock::FileLock(const std::string& guardedPath, LockUse use, const LockWait& wait) {
  const std::string dir = directoryToLock(guardedPath);
  fd_ = openDirectory(dir);
  Clock& clock = wait.clock;
  const std::int64_t start = clock.monotonicMs();
  bool told = false;
  // A save takes milliseconds: the first retries come soon, later ones
  // less often.
  std::int64_t pauseMs = 1;
  for (int err = tryLock(fd_, use); err != 0; err = tryLock(fd_, use)) {
    if (err != EWOULDBLOCK) {
      ::close(fd_);
      failWith(err, dir, "lock");
    }
    const std::int64_t now = clock.monotonicMs();
    const std::int64_t giveUpAt = wait.giveUpAtMs();
    if (now >= giveUpAt) return;
    if (!told && wait.tellAfterMs > 0 && now - start >= wait.tellAfterMs && wait.tell) {
      told = true;
      wait.tell(wholePath(guardedPath) + ": waiting " + seconds(now - start) +
                " for the lock, held by " + lockHolders(guardedPath));
    }
    // A pause no hang-up cuts short: the give-up time already counts it.
    clock.wait({.hangUp = false}, std::min(pauseMs, giveUpAt - now));
    pauseMs = std::min<std::int64_t>(pauseMs * 2, 5);
  }
  held_ = true;
  if (told) {
    wait.tell(wholePath(guardedPath) + ": got the lock after " +
              seconds(clock.monotonicMs() - start));
  }
}

LockWait patientWait(Clock& clock, int patienceMs) {
  const std::int64_t giveUpAt = clock.monotonicMs() + patienceMs;
  return {clock, [giveUpAt] { return giveUpAt; }, 0, nullptr};
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_), held_(other.held_) {
  other.fd_ = -1;
  other.held_ = false;
}

// Closing the descriptor releases the lock.
FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::vector<long> holdersInPasses(const std::function<std::string()>& nextPass, dev_t device,
                                  ino_t inode) {
  std::vector<long> holders;
  for (int pass = 0; pass < kLocksPasses || (holders.empty() && pass < kMostLocksPasses); ++pass) {
    std::istringstream lines(nextPass());
    for (std::string line; std::getline(lines, line);) {
      const long pid = holderOnLine(line, device, inode);
      if (pid > 0 && pid != ::getpid() && std::ranges::count(holders, pid) == 0) {
        holders.push_back(pid);
      }
    }
  }
  return holders;
}

std::string lockHolders(const std::string& guardedPath) {
  struct stat locked {};
  std::string holders;
  if (::stat(directoryToLock(guardedPath).c_str(), &locked) == 0) {
    for (const long pid : holdersInPasses(locksText, locked.st_dev, locked.st_ino)) {
      if (!holders.empty()) holders += ", ";
      holders += processText(pid);
    }
  }
  return holders.empty() ? "a process this door cannot see" : holders;
}

}  // namespace nox
