#pragma once
// What the test launchers hand execve: the test's own environment with
// their entries, and the null-ended lists of pointers it takes.
#include <string>
#include <vector>

namespace nox::testing {

// The test's environment with the given NAME=value entries added or
// replacing theirs, the given ones last.
std::vector<std::string> environmentWith(const std::vector<std::string>& entries);

// Pointers into texts, then a null; valid while texts is unchanged.
std::vector<char*> pointers(std::vector<std::string>& texts);

}  // namespace nox::testing
