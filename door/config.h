#pragma once
// "Nox.cfg", "BOARD.TXT" and the port override files.
#include "session/door_state.h"

namespace nox {

// The nine lines of the configuration file named by commandLine, unchanged.
// Missing file: DoorFailure 53; fewer than nine lines: 62.
void readConfiguration(DoorState& s);
// bbsType from the first line of BOARD.TXT in capitals, or "WILDCAT".
void readBoardType(DoorState& s);
// portNumber and portIrq from portText, then PORT3.TXT and PORT4.TXT.
void applyPortFiles(DoorState& s);

}  // namespace nox
