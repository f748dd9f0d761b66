#pragma once
// How a visit holds the lock of "nox.dat": every read shares it, so none
// sees a write in progress; every write has it alone.
#include "files/file_lock.h"
#include "records/records.h"

namespace nox {

// A visit waits as long as its caller is on the line; after a hang-up, SIGHUP
// or SIGTERM only kLockGraceMs more (a BBS sends SIGKILL 5 s after SIGTERM,
// and the save and the closing text must fit before it). A wait past
// kLongLockWaitMs is told to the sysop, naming the holder.
inline constexpr int kLockGraceMs = 2000;
inline constexpr int kLongLockWaitMs = 3000;

// The lock for use. Giving up fails with kDeviceTimeout, naming the holder.
FileLock lockPlayerFile(Records& r, LockUse use);

// "nox.dat" read while the visit holds its lock for held. A file that had to
// be repaired to be read is told to the sysop and, under a write lock,
// written back repaired at once, so that it is told once.
PlayerTable readPlayerFileUnder(Records& r, LockUse held);

}  // namespace nox
