#pragma once
// The sysop's setup dialogue: two screens of questions that write "board.txt"
// and "Nox.cfg" into the current directory. Streams in, streams out, so a test
// can script a whole run.
#include <iosfwd>

namespace nox {

struct SetupIo {
  std::istream& in;   // the answers, one a line
  std::ostream& out;  // the screens
  std::ostream& err;  // the error report
  bool ansi = false;  // colour and clear codes (standard output is a terminal)
};

// Exit statuses of the dialogue.
inline constexpr int setupWritten = 0;     // "Nox.cfg" was written
inline constexpr int setupFailed = 1;      // a file could not be written
inline constexpr int setupInputEnded = 2;  // the answers ran out; "Nox.cfg" untouched

// Runs the dialogue once and returns its exit status.
int runSetup(const SetupIo& io);

}  // namespace nox
