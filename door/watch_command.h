#pragma once
// noxman --watch [N] [CFG]: this terminal shows the visit running on node
// N exactly as the local console would (the 80x25 screen centred, the two
// status lines, the minutes going down), the keys typed here reach the game
// as the sysop's, F10 sends the caller back to the BBS, and Ctrl-] lets go
// of the visit, which goes on. CFG names the door's Nox.cfg: its directory
// is the door directory (by default the working directory). N may be left
// out while one visit runs; it is the node as --who lists it, or the
// door's process there (for a visit without a node).
#include "door/maintenance.h"

namespace nox {

// No game screen reads it: every control key but Enter and Backspace is
// dropped there.
inline constexpr char kDetachKey = '\x1d';

// 0 once the visit has ended (its last screen and how it ended stay on the
// terminal) or the sysop let go; kMaintenanceFailed when there is nothing to
// watch or the watch could not begin or broke; kUsageStatus when the words
// do not fit, or N is needed.
int watchVisit(const MaintenanceCall& call);

}  // namespace nox
