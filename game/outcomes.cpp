#include "game/outcomes.h"

#include <algorithm>
#include <limits>
#include <string>

#include "base/random.h"
#include "game/end_of_day.h"
#include "records/player_table.h"
#include "session/session.h"

namespace nox {

Step runAction(Game& g, ActionKind kind) {
  const ActionTable& table = actionTable(kind);
  clearBoth(g.session);
  sendLineIn(g.session, Colour::green, table.header);
  sendLineIn(g.session, Colour::white,
             std::string(static_cast<std::size_t>(table.underlineLength), '_'));
  sendLine(g.session);
  sendLine(g.session);
  const int r = randomPick(g.random, static_cast<int>(kOutcomeRows));
  const OutcomeRow& row = table.rows[static_cast<std::size_t>(r - 1)];
  sendLineIn(g.session, row.colour, row.text);
  if (row.amount > 0) {
    applyWin(g, row.amount);
  } else {
    applyLoss(g, -row.amount);
  }
  pausePrompt(g.session);
  return Step::encounter;
}

void changeScore(Game& g, long long delta) {
  // Held at the ends of the 32-bit range instead of wrapping round.
  constexpr long long lowest = std::numeric_limits<std::int32_t>::min();
  constexpr long long highest = std::numeric_limits<std::int32_t>::max();
  g.player.score = static_cast<std::int32_t>(std::clamp(g.player.score + delta, lowest, highest));
}

void applyWin(Game& g, std::int32_t amount) {
  changeScore(g, amount);
}

void applyLoss(Game& g, std::int32_t amount) {
  changeScore(g, -static_cast<long long>(amount));
  if (g.player.score <= 0) beatenByJoker(g);
}

}  // namespace nox
