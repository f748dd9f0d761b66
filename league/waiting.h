#pragma once
// How the league waits for what another process holds (its lock, the
// mailer's busy flag): tried again now and then until the wait's give-up
// time, which one command shares across all its waits, so however many
// boards are busy a command ends within its patience.
#include <functional>

#include "files/file_lock.h"

namespace nox {

// True once attempt succeeds; false when wait gives up first. A hang-up
// does not cut the pauses short: the give-up time already bounds them.
bool attemptUntilGivenUp(const LockWait& wait, const std::function<bool()>& attempt);

}  // namespace nox
