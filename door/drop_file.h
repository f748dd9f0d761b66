#pragma once
// The BBS drop files: who the caller is, their time, graphics and port.
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "line/serial_driver.h"
#include "session/door_state.h"

namespace nox {

// Reads dropFilePath in dropLayout; fills userName (made safe), minutesLeft,
// graphicsMode and graphics, portText, connectLabel and localMode, for
// DOOR32.SYS commType and commHandle, and nodeText where the layout has a
// node (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF). A file that is not of its
// layout (a DOOR32.SYS comm type that is not 0 to 2, a DOOR.SYS whose first
// line is no port, a name that is a number or a port), or whose node is
// not nodeOption, is refused (door/refusal.h) and fills nothing.
void readDropFile(DoorState& s);
// The same node: "02" is node 2; nodes that are no numbers, by their text.
bool sameNode(std::string_view a, std::string_view b);
// The layout a BBS type word selects: "QBBS" DORINFOx.DEF, "SPITFIRE",
// "GAP", "PCB", "DOOR32"; any other word CALLINFO.BBS.
DropLayout dropLayoutOf(std::string_view bbsType);
// bbsType and the layout it selects.
void setBoardType(DoorState& s, std::string bbsType);
// As the BBS names the layout's file: "DOOR.SYS", "DORINFOx.DEF", ...
std::string_view dropFileLayoutName(DropLayout layout);
// Where the layout names the caller's port: "line 1", "byte 125"; empty for
// DOOR32.SYS, which names none.
std::string_view dropFilePortPlace(DropLayout layout);
// The warning for a drop file written more than a day before clock's now:
// a BBS that writes it elsewhere leaves an old one behind. Nothing when it
// is younger or not there.
std::optional<std::string> staleDropFile(const DoorState& s, Clock& clock);
// True for the BBS type words that name a layout of their own.
bool namesALayout(std::string_view bbsType);

// Whether a socket line carries telnet: as --telnet says; automatic is a
// DOOR32.SYS of comm type 2.
bool telnetOnSocket(const DoorState& s);
// Before serialOpen: tells the driver whether a socket line speaks telnet
// and where a DOOR32.SYS caller may be (the descriptor for comm types 1 and
// 2; other comm types offer none, so the standard line must be live).
void prepareCallerLine(const DoorState& s, SerialDriver& serial);

}  // namespace nox
