#pragma once
// An exclusive lock shared by every door process working in one directory.
// It is a lock file beside the guarded file (path + ".lck"), held with flock
// for the life of the object; the system drops it when the process dies, so a
// node killed in the middle of a save never blocks the others.
#include <string>

namespace nox {

class FileLock {
 public:
  // Waits until the lock is held. Failures throw DoorFailure.
  explicit FileLock(const std::string& guardedPath);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace nox
