#pragma once
// The single exit path of a visit.
#include "door/door.h"

namespace nox {

// How long the end of a visit waits for a caller still on the line: for the
// line to take the last output, and, after a closing text no pause prompt
// came before, until the caller has had the hold (from the last write) to
// read it.
inline constexpr int kCloseDrainMs = 1000;
inline constexpr int kCloseHoldMs = 2000;

// For the exit reason stored: the save and the bulletins when it counts,
// the score board question after a normal end of the day, the closing text,
// the wait for a caller still on the line, and the line handed back.
// Returns when the program may end; a guard or a failure may cut it short
// (VisitEnded, DoorFailure), and then it is run again with the new reason.
void shutdownDoor(Door& door);

}  // namespace nox
