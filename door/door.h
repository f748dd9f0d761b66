#pragma once
// The one object of a run, the start-up sequence and the shutdown path.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "files/live_file.h"
#include "game/game.h"

namespace nox {

// How long the end of a visit waits for a caller still on the line: for the
// line to take the last output, and, after a closing text no pause prompt
// came before, until the caller has had the hold (from the last write) to
// read it.
inline constexpr int kCloseDrainMs = 1000;
inline constexpr int kCloseHoldMs = 2000;

// The run's parts, wired from the configuration, and the door's own state
// of the visit. The start-up fills state; from then on every part only
// reads it.
struct Door {
  Door(Console& console, SerialDriver& line, Clock& clock, Random& random);
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  Console& console;
  Clock& clock;
  Random& random;
  DoorState state;
  Session session;
  PlayerFile playerFile;
  // What the player file last returned, as the game plays with it.
  PlayerTable table;
  CurrentPlayer player;
  Game game;

  // Once the error trap has run, a further failure ends the program at once.
  bool errorTrapEntered = false;
  // Set once the door knows where the caller is: the line is open, or the
  // console is the caller's.
  bool callerPlaced = false;
  std::int64_t visitStartMs = 0;
  // For a person at a shell, null for nowhere: standard output takes the error
  // trap's texts of a failure before the caller is placed; standard error
  // takes every failure's line when it is not the caller's line.
  std::ostream* shellOutput = nullptr;
  std::ostream* separateError = nullptr;
  // Why a LOCAL game could not begin: the terminal cannot show the screen.
  std::string consoleProblem;
  // This visit's record among the visits running now (door/presence.h),
  // from before the title to the end; empty when it could not be made.
  std::optional<LiveFile> presence;
};

// Program status of a run.
enum RunStatus : int {
  statusVisitEnded = 0,     // the visit ended through shutdownDoor (or the fast exit)
  statusFailure = 1,        // the error trap ended it
  statusInvalidCommand = 2  // no command line
};

// The command tail as the door takes it: the arguments joined by single blanks.
std::string commandTail(const std::vector<std::string>& args);

// The whole run: start-up, the visit, shutdown. Returns the program status.
int runDoor(Door& door, std::string_view commandTail);

// The single exit path of a visit; returns when the program may end.
void shutdownDoor(Door& door);

// Runs shutdownDoor for the exitReason stored, again with the new reason
// whenever a guard or a failure cuts it short. Returns the program status.
int closeVisit(Door& door);

inline constexpr std::string_view kInvalidCommandLineText = "Invalid command line parameters.";

}  // namespace nox
