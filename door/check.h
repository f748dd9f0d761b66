#pragma once
// "noxman --check [CFG]": the start-up walked against the files as they are
// now, each finding on a line of its own marked ok, warn or FAIL. Nothing is
// played and nothing is written: no nox.Err, no nox.log, no lock file (a
// bulletin's directory is tried with a temporary file taken away at once).
#include <ostream>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace nox {

// configArgument as the door would take it on its command line (the words
// joined by blanks; LOCAL for the local game); clock gives today and what a
// wait for the lock goes by. Returns 0 when nothing failed, 1 otherwise.
int checkSetUp(const std::string& configArgument, Clock& clock, std::ostream& out);

inline constexpr const char* kDefaultConfigName = "Nox.cfg";

}  // namespace nox
