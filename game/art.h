#pragma once
// The fixed screens and drawings of the game, as tables of rows.
#include <span>

#include "session/screen_text.h"

namespace nox {

std::span<const Row> colourTitleArt();  // the lettering and the red bar
std::span<const Row> monoTitleArt();    // the asterisk box, blank lines included
std::span<const Row> emblemArt();       // 17 lines
std::span<const Row> mainMenuArt();     // the frame with its entries
std::span<const Row> kapowArt();        // the intro frame
std::span<const Row> introTextArt();    // the intro's lines below the frame
std::span<const Row> computerArt();     // lettering, underline, the computer
std::span<const Row> skylineArt();      // 10 lines
std::span<const Row> storyBoxArt();     // 10 lines, the story inside

}  // namespace nox
