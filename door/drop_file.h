#pragma once
// The BBS drop files: who the caller is, their time, graphics and port.
#include <string_view>

#include "line/serial_driver.h"
#include "session/door_state.h"

namespace nox {

// Reads dropFilePath in the layout bbsType selects; fills userName (made
// safe), minutesLeft, graphicsMode, portText, connectLabel and localMode,
// for DOOR32.SYS commType and commHandle, and nodeText where the layout
// has a node (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF).
void readDropFile(DoorState& s);
// The layout bbsType selects, as the BBS names its file: "DOOR.SYS", ...
std::string_view dropFileLayoutName(std::string_view bbsType);
// True for the BBS type words that name a layout of their own.
bool namesALayout(std::string_view bbsType);

// Before serialOpen: tells the driver where a DOOR32.SYS caller may be (the
// descriptor for comm types 1 and 2; telnet for 2). Other layouts: nothing.
void offerDropFileLine(const DoorState& s, SerialDriver& serial);

}  // namespace nox
