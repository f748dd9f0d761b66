#pragma once
// The player table as a visit holds it: the champion row and up to 50
// players, and the playing user. Plain values; nox.dat's texts stay at the
// file's edge (player_file_text.h).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace nox {

struct PlayerEntry {
  std::string name;
  std::string lastPlayed;
  // None in an empty slot and in a champion row before the first crowning
  // (an empty score text); shown as a lone dollar sign.
  std::optional<std::int32_t> score;
};

inline constexpr int kPlayerSlots = 51;  // slot 1 the champion, 2..51 players

struct PlayerTable {
  std::array<PlayerEntry, kPlayerSlots + 1> rows{};  // index 0 unused: slots count from 1
  int lastSlot = 1;
  bool tableFull = false;

  PlayerEntry& slot(int n) { return rows.at(n); }
  const PlayerEntry& slot(int n) const { return rows.at(n); }
};

struct CurrentPlayer {
  std::string name;  // as the table holds it; empty until found or created
  std::string previousDate;
  std::int32_t score = 0;
  int slot = 0;  // 0: none
};

// A table as loaded, with the caller found in it (an empty player when not).
struct LoadedTable {
  PlayerTable table;
  CurrentPlayer player;
};

}  // namespace nox
