#pragma once
// The screens of the game. A screen that passes control to another returns
// the Step to show next, and playFrom runs them in one loop, so a day of any
// length never grows the stack. The ends of the day never return: they leave
// the visit with VisitEnded.
#include <cstdint>
#include <string_view>

#include "game/game.h"

namespace nox {

enum class Step { mainMenu, intro, computerMenu, story, encounter, actionMenu };

// Runs screens from first on until the visit ends (always by VisitEnded).
[[noreturn]] void playFrom(Game& g, Step first);

void showStatistics(Game& g);
Step mainMenu(Game& g);
Step showIntro(Game& g);
Step computerMenu(Game& g);
Step showStory(Game& g);
void showInstructions(Game& g);

Step nextEncounter(Game& g);
Step actionMenu(Game& g);
void showScore(Game& g);

enum class ActionKind : std::uint8_t {
  getInNoxmobile,
  sendInRobin,
  climbWall,
  noxCopter,
  fightWithNoxfists,
  pursueOnNoxfoot,
  useNoxBazooka,
};

Step runAction(Game& g, ActionKind kind);
void applyWin(Game& g, std::int32_t amount);
// Ends the day as beaten when the score is 0 or below afterwards.
void applyLoss(Game& g, std::int32_t amount);
// The score moved by delta, held inside the signed 32-bit range.
void changeScore(Game& g, long long delta);

Step wager(Game& g);

[[noreturn]] void beatenByJoker(Game& g);
[[noreturn]] void endOfDay(Game& g);
[[noreturn]] void quitGame(Game& g);

}  // namespace nox
