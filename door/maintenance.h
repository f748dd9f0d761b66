#pragma once
// The sysop's maintenance commands, run in the door directory while nodes may
// be playing. Each works under the lock the saves take, checks every file it
// will replace before it replaces any, and so writes nothing when it fails.
#include <ostream>
#include <string>
#include <vector>

#include "base/clock.h"

namespace nox {

// Program statuses besides 0 and the usage error 2.
inline constexpr int kMaintenanceFailed = 1;  // a file could not be read or written
inline constexpr int kNoSuchPlayer = 3;
inline constexpr int kPlayerFileLocked = 4;  // another process held the lock too long
// The same status, for the same answer: not now, try again later.
inline constexpr int kPlayerOnLine = kPlayerFileLocked;  // the player is playing now

// How long a command waits for a node's save before it gives up.
inline constexpr int kLockPatienceMs = 10'000;

struct MaintenanceCall {
  std::vector<std::string> arguments;  // the words after the option
  std::ostream& out;
  std::ostream& err;
  Clock& clock;  // what the waits for a lock and --who's minutes go by
};

// --scores [CFG]: the players as the score board ranks them, as plain text.
int printScores(const MaintenanceCall& call);
// --bulletins [CFG]: both bulletins written again from nox.dat.
int rewriteBulletins(const MaintenanceCall& call);
// --remove-player NAME [CFG]: every row the admission would take for NAME is
// removed, then the bulletins are written again; refused while NAME plays.
int removePlayer(const MaintenanceCall& call);
// --who: the visits running now.
int listVisits(const MaintenanceCall& call);

}  // namespace nox
