#pragma once
// The lock shared by every door process working on one file: readers hold it
// together, a writer alone. It is held with flock on the directory that holds
// the file (after links), for the life of the object: no lock file is
// created, so none can be planted or missing, and a directory the door may
// not write still locks. The system drops it when the process dies, so a
// node killed in the middle of a save never blocks the others.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"

namespace nox {

enum class LockUse { read, write };

inline constexpr std::int64_t kWaitOn = INT64_MAX;

// How long a wait for the lock may last, with time from clock.
struct LockWait {
  Clock& clock;
  // When to give up, on the monotonic clock; asked before every retry, so
  // the answer may change while the wait goes on (kWaitOn: not yet known).
  std::function<std::int64_t()> giveUpAtMs;
  // After tellAfterMs of waiting (0: never) tell gets one line naming the
  // holder, and another once the lock is had.
  int tellAfterMs = 0;
  std::function<void(const std::string&)> tell;
};

// A wait of patienceMs at most that tells nothing: a sysop's command must
// not hang behind a stuck node.
LockWait patientWait(Clock& clock, int patienceMs);

class FileLock {
 public:
  // Waits as wait says; held() tells whether it got the lock. Failures
  // other than another holder throw DoorFailure.
  FileLock(const std::string& guardedPath, LockUse use, const LockWait& wait);
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock& operator=(FileLock&&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// Who holds a lock on what guardedPath is locked by, from /proc/locks: "process
// 123 (noxman)", several joined by ", "; "a process this door cannot see"
// when none is found (another host on a network file system, no /proc).
std::string lockHolders(const std::string& guardedPath);

// The processes other than this one that passes over the text of
// /proc/locks, each from nextPass, name as holders of a lock on the inode:
// each once, in the order first named. A few passes are read, more while
// none names a holder.
std::vector<long> holdersInPasses(const std::function<std::string()>& nextPass, dev_t device,
                                  ino_t inode);

}  // namespace nox
