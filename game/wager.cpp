#include "game/wager.h"

#include <optional>
#include <string>

#include "base/random.h"
#include "base/text_rules.h"
#include "game/outcomes.h"
#include "records/player_table.h"
#include "session/input.h"
#include "session/screen_text.h"
#include "session/session.h"

namespace nox {

namespace {

using namespace paint;

constexpr int kMaxStake = 5000;
constexpr std::size_t kLongestAmount = 5;
constexpr int kWheelNumbers = 3;

void showOdds(Session& s, int odds) {
  sendLine(s);
  drawRow(s, line({yellow("Nox Odds = "), red(numberText(odds)), yellow(" to 1")}));
  drawRow(s, line({white("(Maximum Nox Bet is "), red("$5000"), white(")")}));
}

// The amount is the one line answer of the game.
std::string readAmount(Game& g) {
  sendLine(g.session);
  const std::string score = numberText(g.player.score);
  drawFragments(g.session, line({white("You have "), red(score),
                                 white(" Noxbucks. How many do you wish to wager? ")}));
  return readLine(g.session, kMaxInputLine);
}

// The stake, or nothing when the answer is not a proper bet (new odds follow).
std::optional<int> askStake(Game& g) {
  for (;;) {
    const std::string amount = readAmount(g);
    const double value = leadingNumber(amount);
    if (value > g.player.score) {
      sendLineIn(g.session, Colour::red, "You don't have that many NoxBucks!");
    } else if (amount.size() > kLongestAmount || value < 0) {
      // A stake below 0 would pay the caller for losing.
      sendLineIn(g.session, Colour::white, "Not a proper bet!");
      pausePrompt(g.session);
      return std::nullopt;
    } else if (value > kMaxStake) {
      send(g.session, Colour::red, "I said the maximum wager was $5000 Nox Brain!");
      pausePrompt(g.session);
    } else {
      // Five characters at most and no sign below 0 keep it inside 0..5000.
      return clamp16(roundHalfEven(value));
    }
  }
}

int askBonusNumber(Session& s) {
  for (;;) {
    send(s, Colour::white, "Pick a Nox Bonus Number between 1 and 3 ! ");
    const double value = leadingNumber(readKey(s).text);
    if (value >= 1 && value <= kWheelNumbers) return static_cast<int>(value);
    sendLineIn(s, Colour::white, "I said between 1 and 3!");
  }
}

void spinWheel(Game& g, int pick, int wheel, int stake, int odds) {
  sendLine(g.session);
  sendLineIn(g.session, Colour::yellow, "Press return to spin Nox Bonus Wheel!!!!!!");
  sendLine(g.session);
  pausePrompt(g.session);
  sendLine(g.session);
  if (pick == wheel) {
    const int winnings = stake * odds;
    drawRow(g.session, line({red("You win"), white(numberText(winnings)), red(" Nox Bucks! ")}));
    changeScore(g, winnings);
  } else {
    drawRow(g.session, line({yellow("Lost your Nox Boots on that one! Sorry! "),
                             white("The Number was "), red(numberText(wheel))}));
    changeScore(g, -stake);
  }
}

bool anotherBet(Session& s) {
  for (;;) {
    sendLine(s);
    drawFragments(s, line({white("Care to try another bet? ("), red("Y"), white(")es or ("),
                           red("N"), white(")o ")}));
    const Key answer = readKey(s);
    if (std::string_view(answer.text) == "Y") return true;
    if (std::string_view(answer.text) == "N") return false;
  }
}

}  // namespace

Step wager(Game& g) {
  for (;;) {
    const int odds = randomPick(g.random, kWheelNumbers);
    showOdds(g.session, odds);
    const std::optional<int> stake = askStake(g);
    if (!stake) continue;
    const int pick = askBonusNumber(g.session);
    const int wheel = randomPick(g.random, kWheelNumbers);
    spinWheel(g, pick, wheel, *stake, odds);
    if (!anotherBet(g.session)) break;
  }
  clearBoth(g.session);
  return Step::encounter;
}

}  // namespace nox
