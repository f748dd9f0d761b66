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
  // Tries for patienceMs at most (a sysop's command must not hang behind a
  // stuck node); held() tells whether it got the lock.
  FileLock(const std::string& guardedPath, int patienceMs);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace nox
