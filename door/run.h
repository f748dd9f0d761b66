#pragma once
// The whole run of a visit: the start-up, the game, and the shutdown with
// its reruns, each stretch under the error trap.
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"

namespace nox {

// Program status of a run.
enum RunStatus : int {
  statusVisitEnded = 0,     // the visit ended through shutdownDoor (or the fast exit)
  statusFailure = 1,        // the error trap ended it
  statusInvalidCommand = 2  // no command line
};

inline constexpr std::string_view kInvalidCommandLineText = "Invalid command line parameters.";

// The command tail as the door takes it: the arguments joined by single blanks.
std::string commandTail(const std::vector<std::string>& args);

// The whole run: start-up, the visit, shutdown. Returns the program status.
int runDoor(Door& door, std::string_view commandTail);

// Runs shutdownDoor for the exitReason stored, again with the new reason
// whenever a guard or a failure cuts it short. Returns the program status.
int closeVisit(Door& door);

}  // namespace nox
