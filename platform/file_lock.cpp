#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/file_io.h"
#include "platform/text_file.h"

namespace nox {
namespace {

std::string directoryToLock(const std::string& guardedPath) {
  return directoryOf(fileBehindLinks(resolvePath(guardedPath)));
}

}  // namespace

FileLock::FileLock(const std::string& guardedPath) {
  const std::string dir = directoryToLock(guardedPath);
  fd_ = openOrFail(dir, O_RDONLY | O_DIRECTORY, "open the directory to lock");
  if (retryingOnSignal([&] { return ::flock(fd_, LOCK_EX); }) != 0) {
    const int err = errno;
    ::close(fd_);
    failWith(err, dir, "lock");
  }
  held_ = true;
}

FileLock::FileLock(const std::string& guardedPath, int patienceMs) {
  const std::string dir = directoryToLock(guardedPath);
  fd_ = openOrFail(dir, O_RDONLY | O_DIRECTORY, "open the directory to lock");
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
  while (retryingOnSignal([&] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) != 0) {
    const int err = errno;
    if (err != EWOULDBLOCK) {
      ::close(fd_);
      failWith(err, dir, "lock");
    }
    if (std::chrono::steady_clock::now() >= giveUp) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  held_ = true;
}

// Closing the descriptor releases the lock.
FileLock::~FileLock() {
  ::close(fd_);
}

}  // namespace nox
