#include <optional>
#include <string>

#include "base/random.h"
#include "base/text_rules.h"
#include "game/screens.h"
#include "session/input.h"
#include "session/screen_text.h"

namespace nox {

namespace {

using namespace paint;

constexpr int kMaxStake = 5000;
constexpr std::size_t kLongestAmount = 5;
constexpr int kWheelNumbers = 3;

void showOdds(Game& g, int odds) {
  sendLine(g);
  drawRow(g, line({yellow("Nox Odds = "), red(numberText(odds)), yellow(" to 1")}));
  drawRow(g, line({white("(Maximum Nox Bet is "), red("$5000"), white(")")}));
}

// The amount is the one line answer of the game.
std::string readAmount(Game& g) {
  sendLine(g);
  const std::string score = numberText(g.player.score);
  drawFragments(g, line({white("You have "), red(score),
                         white(" Noxbucks. How many do you wish to wager? ")}));
  return readLine(g, kMaxInputLine);
}

// The stake, or nothing when the answer is not a proper bet (new odds follow).
std::optional<int> askStake(Game& g) {
  for (;;) {
    const std::string amount = readAmount(g);
    const double value = leadingNumber(amount);
    if (value > g.player.score) {
      sendLineIn(g, Colour::red, "You don't have that many NoxBucks!");
    } else if (amount.size() > kLongestAmount || value < 0) {
      // A stake below 0 would pay the caller for losing.
      sendLineIn(g, Colour::white, "Not a proper bet!");
      pausePrompt(g);
      return std::nullopt;
    } else if (value > kMaxStake) {
      send(g, Colour::red, "I said the maximum wager was $5000 Nox Brain!");
      pausePrompt(g);
    } else {
      // Five characters at most and no sign below 0 keep it inside 0..5000.
      return clamp16(roundHalfEven(value));
    }
  }
}

int askBonusNumber(Game& g) {
  for (;;) {
    send(g, Colour::white, "Pick a Nox Bonus Number between 1 and 3 ! ");
    const double value = leadingNumber(readKey(g).text);
    if (value >= 1 && value <= kWheelNumbers) return static_cast<int>(value);
    sendLineIn(g, Colour::white, "I said between 1 and 3!");
  }
}

void spinWheel(Game& g, int pick, int wheel, int stake, int odds) {
  sendLine(g);
  sendLineIn(g, Colour::yellow, "Press return to spin Nox Bonus Wheel!!!!!!");
  sendLine(g);
  pausePrompt(g);
  sendLine(g);
  if (pick == wheel) {
    const int winnings = stake * odds;
    drawRow(g, line({red("You win"), white(numberText(winnings)), red(" Nox Bucks! ")}));
    changeScore(g, winnings);
  } else {
    drawRow(g, line({yellow("Lost your Nox Boots on that one! Sorry! "), white("The Number was "),
                     red(numberText(wheel))}));
    changeScore(g, -stake);
  }
}

bool anotherBet(Game& g) {
  for (;;) {
    sendLine(g);
    drawFragments(g, line({white("Care to try another bet? ("), red("Y"), white(")es or ("),
                           red("N"), white(")o ")}));
    const std::string answer = readKey(g).text;
    if (answer == "Y") return true;
    if (answer == "N") return false;
  }
}

}  // namespace

Step wager(Game& g) {
  for (;;) {
    const int odds = randomPick(g.random, kWheelNumbers);
    showOdds(g, odds);
    const std::optional<int> stake = askStake(g);
    if (!stake) continue;
    const int pick = askBonusNumber(g);
    const int wheel = randomPick(g.random, kWheelNumbers);
    spinWheel(g, pick, wheel, *stake, odds);
    if (!anotherBet(g)) break;
  }
  clearBoth(g);
  return Step::encounter;
}

}  // namespace nox
