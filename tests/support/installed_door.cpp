#include "tests/support/installed_door.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "tests/support/run_command.h"

namespace nox::testing {
namespace {

struct OwnedInstall {
  Installed install;
  ~OwnedInstall() {
    std::error_code ignored;
    if (!install.prefix.empty()) std::filesystem::remove_all(install.prefix, ignored);
  }
};

OwnedInstall installInto(const std::filesystem::path& buildDir) {
  std::string pattern = (std::filesystem::temp_directory_path() / "nox-install-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {{{}, -1, "no temporary directory"}};
  const std::filesystem::path prefix = pattern;
  const CommandResult r = runCommand("cmake --install " + shellQuoted(buildDir) + " --prefix " +
                                     shellQuoted(prefix) + " 2>&1");
  return {{prefix, r.status, r.output}};
}

}  // namespace

const Installed& installedDoor(const std::filesystem::path& buildDir) {
  static const OwnedInstall owned = installInto(buildDir);
  return owned.install;
}

}  // namespace nox::testing
