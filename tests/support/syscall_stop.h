#pragma once
// A real program run under ptrace, killed with SIGKILL as it enters the n-th
// system call that changes one of the files named: a stop at an exact step
// of a save, as a power cut or the BBS's SIGKILL could make it. A call
// entered while the kill is pending is never carried out.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/other_user.h"

namespace nox::testing {

struct TracedRun {
  std::vector<std::string> argv;  // the program and its arguments
  std::filesystem::path dir;      // its working directory
  std::filesystem::path output;   // standard output and error go here; standard input is /dev/null
  std::optional<Identity> as;     // another user to run as (needs root)
  // A step is a call that changes a file whose path contains one of these:
  // an open for writing, a write, a truncation, an fsync, a change of owner
  // or mode, a rename or an unlink.
  std::vector<std::string> files;
  int killAtStep = 0;  // 1 for the first step; 0 lets it run to its end
  // SIGTERM at the first wait of more than no time once a file whose path
  // contains this was opened (empty: never): a visit told to end at its
  // first screen, which then saves.
  std::string terminateAfterOpening;
  // Instead of a kill: at this step whileHeld runs while the program stands
  // stopped before it, then the program goes on.
  int holdAtStep = 0;
  std::function<void()> whileHeld;
};

struct TracedEnd {
  int steps = 0;         // steps entered, the one it was killed at included
  std::string killedAt;  // "write nox.dat" and the like; empty when it ran to its end
  int status = 0;        // the wait status
};

// Throws std::runtime_error when the program cannot be started or traced.
TracedEnd runTraced(const TracedRun& run);

}  // namespace nox::testing
