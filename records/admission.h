#pragma once
// The admission rules on a table as read: who the caller is, and whether
// they may play on this visit. The screens that tell a refused caller are
// the game's; this only decides.
#include <cstdint>
#include <string>
#include <string_view>

#include "files/config_lines.h"
#include "records/player_table.h"

namespace nox {

inline constexpr std::int32_t kStartingScore = 1000;

enum class Admission {
  admitted,        // a known player, as found
  created,         // a new player (or a guest without a usable name)
  noRoom,          // fifty players and the caller is not one
  oncePerDay,      // played today already
  beatenLastTime,  // started again at kStartingScore; the table's row too
};

struct AdmissionResult {
  Admission admission;
  PlayerTable table;
  CurrentPlayer player;
};

// Every row the user's name matches takes today's date; the last one is the
// caller's. An empty player when none matches.
CurrentPlayer findCaller(PlayerTable& table, std::string_view userName, const std::string& today);

// The rules for a caller found in the table, in their order: once a day
// unless the limit says otherwise, then the reset of a beaten score.
AdmissionResult admitKnownCaller(LoadedTable found, PlayLimit limit, std::string_view today);

}  // namespace nox
