#pragma once
// The program's own modules (the local screen's drawing, the league's
// signing), each loaded only by what needs it so that a plain start maps
// none of the libraries behind them.
#include <string>
#include <string_view>

namespace nox {

// Loads the module `name` from beside the program (as built) or from its
// installed place relative to the program, never from a path the environment
// or the working directory could change. Never unloaded. Null, with the
// loader's reason in problem, when it cannot be loaded.
void* openProgramModule(std::string_view name, std::string& problem);

}  // namespace nox
