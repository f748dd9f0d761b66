#pragma once
// The game: title screens, menus, encounters, outcomes, wager, end of day.
namespace nox {

class PlayerFile;
class Random;
struct CurrentPlayer;
struct PlayerTable;
struct Session;

// What the screens play with, handed in by the door, which owns each part:
// the session they draw on and read from, the player file, the run's random
// source, and the table and caller the player file last returned.
struct Game {
  Session& session;
  PlayerFile& playerFile;
  Random& random;
  PlayerTable& table;
  CurrentPlayer& player;
};

}  // namespace nox
