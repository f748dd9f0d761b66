#pragma once
// Whether two of a terminal's settings are the same to the door: the line
// leaves a terminal alone that already shows what it would set.
#include <termios.h>

#include <cstring>

namespace nox {

// The same modes, control characters and output speed.
inline bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

}  // namespace nox
