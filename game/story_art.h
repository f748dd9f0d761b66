#pragma once
// The intro, the computer menu and the story screen's drawings, as tables
// of rows.
#include <span>

#include "session/screen_text.h"

namespace nox {

std::span<const Row> kapowArt();      // the intro frame
std::span<const Row> introTextArt();  // the intro's lines below the frame
std::span<const Row> computerArt();   // lettering, underline, the computer
std::span<const Row> skylineArt();    // 10 lines
std::span<const Row> storyBoxArt();   // 10 lines, the story inside

}  // namespace nox
