#pragma once
// The set-up mistakes that end a visit before its title. Each is a failure
// of its own error number whose caller reads, after the error trap's texts,
// one line on why; the log and standard error get the file, the place in it
// and what was expected.
#include <string>
#include <string_view>

#include "base/door_failure.h"

namespace nox {

enum class Refusal {
  outsideDoorDirectory,  // no board.txt and no nox.dat where the door was started
  otherNodesDropFile,    // the drop file names another node than --node
  dropFileMisfit,        // its lines do not fit the layout BOARD.TXT names
  portReachesNoLine,     // port 0 or one no line answers to, with a caller on the line
  noLocalConsole,        // a local logon on a terminal that cannot show the screen
  bulletinOverOwnFile,   // a bulletin path names one of the door's own files
};

// The failure for why: path, operation and reason as DoorFailure holds
// them, the error number and the caller's line from the table.
DoorFailure refusal(Refusal why, std::string path, std::string operation, std::string reason);
// The caller's line for why.
std::string_view refusalCallerText(Refusal why);

}  // namespace nox
