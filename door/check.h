#pragma once
// "noxman --check [CFG]": the start-up walked against the files as they are
// now, each finding on a line of its own marked ok, warn or FAIL. Nothing is
// played and nothing is written: no nox.Err, no nox.log, no lock file (a
// bulletin's directory is tried with a temporary file taken away at once).
#include <ostream>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "door/options.h"

namespace nox {

// configArgument as the door would take it on its command line (the words
// joined by blanks; LOCAL for the local game), with the options that shape
// a visit from settings; clock gives today and what a wait for the lock
// goes by. The files are met as the door's user meets them: the user this
// runs as, or, run as root, the --user of settings or else the owner of the
// door directory. Returns 0 when nothing failed, 1 otherwise, 2 for a
// --user that cannot be taken (said on err).
int checkSetUp(const std::string& configArgument, const RunSettings& settings, Clock& clock,
               std::ostream& out, std::ostream& err);

inline constexpr const char* kDefaultConfigName = "Nox.cfg";

}  // namespace nox
