#pragma once
// The door installed as `make install` lays it out, once per test program,
// into a prefix of its own that is removed when the program ends.
#include <filesystem>
#include <string>

namespace nox::testing {

struct Installed {
  std::filesystem::path prefix;
  int status;       // of cmake --install; 0 when every file is in place
  std::string log;  // what it said
};

// buildDir: the build tree holding the programs (the test's NOXMAN_BINARY's
// directory). The first call installs; later ones return the same install.
const Installed& installedDoor(const std::filesystem::path& buildDir);

}  // namespace nox::testing
