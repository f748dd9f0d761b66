#pragma once
// A terminal's settings as the door found them and as it leaves them.
#include <termios.h>

#include <cstring>

namespace nox::testing {

// The same modes, control characters and output speed.
inline bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

// No line editing, echo or signals, and nothing done to what comes in.
inline bool isRaw(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (t.c_iflag & (ICRNL | IXON)) == 0;
}

}  // namespace nox::testing
