#pragma once
// The front of the game: the title screens, the statistics, the main menu,
// the intro, the computer menu and the story screen.
#include "game/screens.h"

namespace nox {

// The front of every visit; never returns normally (it ends with VisitEnded).
[[noreturn]] void titleSequence(Game& g);
// Runs screens from first on until the visit ends (always by VisitEnded).
[[noreturn]] void playFrom(Game& g, Step first);

void showStatistics(Game& g);
Step mainMenu(Game& g);
Step showIntro(Game& g);
Step computerMenu(Game& g);
Step showStory(Game& g);

}  // namespace nox
