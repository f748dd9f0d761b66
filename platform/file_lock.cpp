#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"
#include "platform/text_file.h"

namespace nox {

FileLock::FileLock(const std::string& guardedPath) {
  const std::string dir = directoryOf(fileBehindLinks(resolvePath(guardedPath)));
  fd_ = openOrFail(dir, O_RDONLY | O_DIRECTORY, "open the directory to lock");
  if (retryingOnSignal([&] { return ::flock(fd_, LOCK_EX); }) != 0) {
    const int err = errno;
    ::close(fd_);
    failWith(err, dir, "lock");
  }
}

// Closing the descriptor releases the lock.
FileLock::~FileLock() {
  ::close(fd_);
}

}  // namespace nox
