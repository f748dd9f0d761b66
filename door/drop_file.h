#pragma once
// The BBS drop files: who the caller is, their time, graphics and port.
#include <string_view>

#include "terminal/door_state.h"

namespace nox {

// Reads dropFilePath in the layout bbsType selects; fills userName (made
// safe), minutesLeft, graphicsMode, portText, connectLabel and localMode.
void readDropFile(DoorState& s);
// The layout bbsType selects, as the BBS names its file: "DOOR.SYS", ...
std::string_view dropFileLayoutName(std::string_view bbsType);

}  // namespace nox
