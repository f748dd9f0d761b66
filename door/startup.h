#pragma once
// The start-up of a visit, from the command line to the first screen: the
// configuration, BOARD.TXT, the drop file and the port files into the
// door's state, the line opened, the traps armed, the status lines drawn,
// the visit recorded among those running and the player file loaded.
#include "door/door.h"

namespace nox {

// The carrier was gone before the door began: nothing is saved or written.
struct FastExit {};
// LOCAL mode without a terminal that can show the screen.
struct ConsoleUnusable {};

// Needs commandLine taken. Failures throw DoorFailure; a visit it refuses
// ends with VisitEnded; FastExit and ConsoleUnusable as above.
void startUp(Door& d);

}  // namespace nox
