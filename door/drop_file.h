#pragma once
// The BBS drop files: who the caller is, their time, graphics and port.
#include "terminal/door_state.h"

namespace nox {

// Reads dropFilePath in the layout bbsType selects; fills userName (made
// safe), minutesLeft, graphicsMode, portText, connectLabel and localMode.
void readDropFile(DoorState& s);

}  // namespace nox
