#include "records/player_file_lock.h"

#include "base/door_failure.h"
#include "base/signals.h"
#include "files/text_file.h"
#include "records/player_file.h"

namespace nox {
namespace {

void tell(Records& r, const std::string& line) {
  if (r.tellSysop) r.tellSysop(line);
}

// After a carrier loss the port is closed and the exit reason says it.
bool callerGone(Records& r) {
  return hangupSignalled() || r.state.exitReason == exitCarrierLost ||
         (!r.state.localMode && r.serial.serialCarrierLost() != 0);
}

std::int64_t giveUpAt(Records& r) {
  if (r.callerGoneAtMs < 0 && callerGone(r)) r.callerGoneAtMs = r.clock.monotonicMs();
  return r.callerGoneAtMs < 0 ? kWaitOn : r.callerGoneAtMs + kLockGraceMs;
}

}  // namespace

FileLock lockPlayerFile(Records& r, LockUse use) {
  const LockWait wait{r.clock, [&r] { return giveUpAt(r); }, kLongLockWaitMs,
                      [&r](const std::string& line) { tell(r, line); }};
  FileLock lock(kPlayerFileName, use, wait);
  if (!lock.held()) {
    throw DoorFailure(kDeviceTimeout, kPlayerFileName, "wait for the lock",
                      "held by " + lockHolders(kPlayerFileName) + " " +
                          std::to_string(kLockGraceMs / 1000) +
                          " s after the caller hung up; score not saved");
  }
  return lock;
}

PlayerTable readPlayerFileUnder(Records& r, LockUse held) {
  PlayerFileRead read = readPlayerFile();
  if (read.repair.empty()) return std::move(read.table);
  if (held == LockUse::write) {
    replaceFile(kPlayerFileName, playerFileLines(read.table));
    tell(r, std::string(kPlayerFileName) + " repaired and written back: " + read.repair);
  } else {
    tell(r, std::string(kPlayerFileName) + " read after a repair: " + read.repair);
  }
  return std::move(read.table);
}

}  // namespace nox
