#pragma once
// noxsetup's command line. The dialogue takes no arguments; a first word
// beginning with "--" is an option, anything else is ignored as before.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace nox {

inline constexpr int setupUsageError = 2;  // an unknown option; nothing written

// Empty: run the dialogue. Otherwise the program status, after --help or
// --version has answered on out, or an unknown option was told on err.
std::optional<int> takeSetupOptions(const std::vector<std::string>& args, std::ostream& out,
                                    std::ostream& err);

}  // namespace nox
