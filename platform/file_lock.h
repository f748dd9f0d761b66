#pragma once
// An exclusive lock shared by every door process working on one file. It is
// held with flock on the directory that holds the file (after links), for the
// life of the object: no lock file is created, so none can be planted or
// missing, and a directory the door may not write still locks. The system
// drops it when the process dies, so a node killed in the middle of a save
// never blocks the others.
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
