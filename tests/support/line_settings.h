#pragma once
// A terminal's settings as the door found them and as it leaves them.
#include <termios.h>

#include "line/terminal_settings.h"

namespace nox::testing {

using nox::sameSettings;

// No line editing, echo or signals, and nothing done to what comes in.
inline bool isRaw(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (t.c_iflag & (ICRNL | IXON)) == 0;
}

}  // namespace nox::testing
