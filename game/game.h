#pragma once
// The game: title screens, menus, encounters, outcomes, wager, end of day.
#include <filesystem>
#include <functional>
#include <string>

#include "base/random.h"
#include "records/player_file.h"
#include "records/player_table.h"
#include "session/session.h"

namespace nox {

struct Game : Session {
  // doorDirectory holds nox.dat; empty for the directory the door runs in.
  Game(Console& c, SerialDriver& s, Clock& k, Random& rnd,
       const std::filesystem::path& doorDirectory = {});
  Random& random;
  PlayerFile playerFile;
  // What the visit read from it and plays with.
  PlayerTable table;
  CurrentPlayer player;
  // Where lines for the sysop go (the door's own log); nowhere when empty.
  std::function<void(const std::string&)> tellSysop;
};

// The caller is gone: hung up, lost, or the door was told to stop.
bool callerGone(const Session& s);

// The front of every visit; never returns normally (it ends with VisitEnded).
void titleSequence(Game& g);

}  // namespace nox
