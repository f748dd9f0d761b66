#pragma once
// The one object of a run, the start-up sequence and the shutdown path.
#include <string>
#include <string_view>

#include "game/game.h"

namespace nox {

struct Door : Game {
  using Game::Game;
  // Once the error trap has run, a further failure ends the program at once.
  bool errorTrapEntered = false;
};

// Program status of a run.
enum RunStatus : int {
  statusVisitEnded = 0,    // the visit ended through shutdownDoor (or the fast exit)
  statusFailure = 1,       // the error trap ended it
  statusInvalidCommand = 2 // no command line
};

// The command tail as the door takes it: the arguments joined by single blanks.
std::string commandTailFromArgs(int argc, const char* const argv[]);

// The whole run: start-up, the visit, shutdown. Returns the program status.
int runDoor(Door& door, std::string_view commandTail);

// The single exit path of a visit; returns when the program may end.
void shutdownDoor(Door& door);

// Runs shutdownDoor for the exitReason stored, again with the new reason
// whenever a guard or a failure cuts it short. Returns the program status.
int closeVisit(Door& door);

inline constexpr std::string_view kInvalidCommandLineText = "Invalid command line parameters.";

}  // namespace nox
