#pragma once
// The title screens' drawings and the main menu, as tables of rows.
#include "session/screen_text.h"

namespace nox {

DrawingView colourTitleArt();  // the lettering and the red bar
DrawingView monoTitleArt();    // the asterisk box, blank lines included
DrawingView emblemArt();       // 17 lines
DrawingView mainMenuArt();     // the frame with its entries

}  // namespace nox
