#pragma once
// The score board: every player, ranked, with amount and last date.
#include <string>
#include <vector>

#include "game/game.h"

namespace nox {

// Ranks the game's table (the ranking stays) and shows it a page of 21
// rows at a time, with a pause after each page and at the end.
void showScoreBoard(Game& g);

// The board as plain lines (title, rule, column heading, one row a player),
// after ranking the table as showScoreBoard does.
std::vector<std::string> scoreBoardText(PlayerTable& table);

}  // namespace nox
