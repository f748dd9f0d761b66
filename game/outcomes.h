#pragma once
// The seven actions and their fixed outcome tables.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/screens.h"
#include "session/output.h"

namespace nox {

struct OutcomeRow {
  std::string_view text;  // one line, ending with the announcement of amount
  std::int32_t amount;    // above 0 a win, below 0 a loss
  Colour colour;
};

inline constexpr std::size_t kOutcomeRows = 20;

struct ActionTable {
  ActionKind kind;
  char key;
  std::string_view header;
  int underlineLength;  // fixed per table, not the header's length
  std::array<OutcomeRow, kOutcomeRows> rows;
};

// The seven tables in the order of ActionKind.
std::span<const ActionTable> actionTables();
const ActionTable& actionTable(ActionKind kind);

// One action: its header, an outcome drawn from its table, the score moved.
Step runAction(Game& g, ActionKind kind);
void applyWin(Game& g, std::int32_t amount);
// Ends the day as beaten when the score is 0 or below afterwards.
void applyLoss(Game& g, std::int32_t amount);
// The score moved by delta, held inside the signed 32-bit range.
void changeScore(Game& g, long long delta);

}  // namespace nox
