#pragma once
// The intro, the computer menu and the story screen's drawings, as tables
// of rows.
#include "session/screen_text.h"

namespace nox {

DrawingView kapowArt();      // the intro frame
DrawingView introTextArt();  // the intro's lines below the frame
DrawingView computerArt();   // lettering, underline, the computer
DrawingView skylineArt();    // 10 lines
DrawingView storyBoxArt();   // 10 lines, the story inside

}  // namespace nox
