#pragma once
// The title screens' drawings and the main menu, as tables of rows.
#include <span>

#include "session/screen_text.h"

namespace nox {

std::span<const Row> colourTitleArt();  // the lettering and the red bar
std::span<const Row> monoTitleArt();    // the asterisk box, blank lines included
std::span<const Row> emblemArt();       // 17 lines
std::span<const Row> mainMenuArt();     // the frame with its entries

}  // namespace nox
