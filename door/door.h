#pragma once
// The run's parts, as the door wires them.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/random.h"
#include "door/watched_console.h"
#include "files/live_file.h"
#include "game/game.h"
#include "records/player_file.h"
#include "records/player_table.h"
#include "session/session.h"

namespace nox {

// The run's parts, wired from the configuration, and the door's own state
// of the visit. The start-up fills state; from then on every part only
// reads it.
struct Door {
  Door(Console& console, SerialDriver& line, Clock& clock, Random& random);
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  // The console given, as the visit uses it: served to the sysops who
  // watch, once the visit is recorded and no terminal shows it.
  WatchedConsole console;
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
  // For a person at a shell, empty for nowhere: standard output takes the
  // error trap's texts of a failure before the caller is placed; standard
  // error takes every failure's line when it is not the caller's line. Each
  // stream is asked for only when there is something to write: making one
  // sets up the C++ locales, which a start that writes nothing there should
  // not pay for.
  std::function<std::ostream&()> shellOutput;
  std::function<std::ostream&()> separateError;
  // Why a LOCAL game could not begin: the terminal cannot show the screen.
  std::string consoleProblem;
  // The visit's first log line, stamped when the visit started and written
  // once the caller has the first screen, or before any line that comes
  // sooner; empty once written.
  std::string heldLogLine;
  // This visit's record among the visits running now (door/presence.h),
  // from before the title to the end; empty when it could not be made.
  std::optional<LiveFile> presence;
};

}  // namespace nox
