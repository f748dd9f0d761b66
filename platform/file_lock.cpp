#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/door_failure.h"
#include "platform/text_file.h"

namespace nox {

FileLock::FileLock(const std::string& guardedPath) {
  const std::string lockPath = resolvePath(guardedPath + ".lck");
  do {
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) throw systemFailure(errno, lockPath, "create the lock file");
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd_);
    throw systemFailure(err, lockPath, "lock");
  }
}

// Closing the descriptor releases the lock.
FileLock::~FileLock() {
  ::close(fd_);
}

}  // namespace nox
