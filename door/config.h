#pragma once
// "Nox.cfg", "BOARD.TXT" and the port override files.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "files/config_lines.h"
#include "session/door_state.h"

namespace nox {

// The nine lines of a configuration file, each as the sysop typed it (no
// blanks taken away, no change of case); what follows them is ignored.
// Missing file: DoorFailure 53; fewer than nine lines: 62.
using ConfigText = std::array<std::string, kConfigLines.size()>;
ConfigText readConfigurationLines(const std::string& path);
// The lines into the fields they configure: line 9 as the play limit its
// rule gives, the others as they are, but for the drop file: --dropfile's
// path when it was given, else line 4 with "{node}" standing for the node
// (a {node} without --node: DoorFailure 64, bad file name).
void takeConfiguration(DoorState& s, const ConfigText& lines);
// Both, for the file named by configPath.
void readConfiguration(DoorState& s);
// bbsType from the first line of BOARD.TXT in capitals, or "WILDCAT".
void readBoardType(DoorState& s);
// "PORT3.TXT" for port 3.
std::string portFileName(int port);
// What a port file says: line 1 the port (its text and its number), line 2
// the interrupt line. Nothing when it has fewer than two lines.
struct PortSetting {
  std::string portText;
  int portNumber = 0;
  int portIrq = 0;
};
std::optional<PortSetting> portSettingOf(const std::vector<std::string>& lines);
// portNumber and portIrq from portText, then PORT3.TXT and PORT4.TXT, each
// consulted when it is there and the port is its number by then. A port
// file of fewer than two lines: DoorFailure 62. Returns the name of the port
// file that had the last word, empty when none did.
std::string applyPortFiles(DoorState& s);
// Which of the door's own files path names ("the player file"); nothing
// when it names none of them. Links and letter case count.
std::optional<std::string_view> doorFileNamedBy(const DoorState& s, const std::string& path);
// What a bulletin path would write over: a bulletin path that names one of
// the door's own files (the configuration, the drop file, nox.dat, nox.txt,
// the logs, BOARD.TXT, a port file) is said as "line 5, colour bulletin
// "/door/nox.dat", is the player file". Nothing when neither does.
std::optional<std::string> bulletinOverOwnFile(const DoorState& s);

}  // namespace nox
