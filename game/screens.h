#pragma once
// What the screens of the game pass between them. A screen that passes
// control to another returns the Step to show next, and playFrom runs them
// in one loop, so a day of any length never grows the stack. The ends of
// the day never return: they leave the visit with VisitEnded.
#include <cstdint>

#include "game/game.h"

namespace nox {

enum class Step { mainMenu, intro, computerMenu, story, encounter, actionMenu };

enum class ActionKind : std::uint8_t {
  getInNoxmobile,
  sendInRobin,
  climbWall,
  noxCopter,
  fightWithNoxfists,
  pursueOnNoxfoot,
  useNoxBazooka,
};

}  // namespace nox
