#pragma once
#include "session/terminal.h"

namespace nox {

// The one way to read an answer: into inputLine, in capitals. One key while
// singleKeyMode is on, a line up to Enter while it is off. Ends the visit
// (VisitEnded) on the idle timeout, a lost carrier, the time limit or F10.
void readInput(Terminal& t);

// Longest line collected in line mode; further typed characters are dropped.
inline constexpr std::size_t kMaxInputLine = 255;

}  // namespace nox
