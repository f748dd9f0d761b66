#include "league/signing_library.h"

#include <dlfcn.h>

#include <string>

#include "base/program_module.h"
#include "league/league_error.h"

namespace nox {
namespace {

const SigningLibrary* loadSigningLibrary(std::string& problem) {
  void* module = openProgramModule("noxman-signing.so", problem);
  if (module == nullptr) {
    problem = "the signing module cannot be loaded: " + problem;
    return nullptr;
  }
  const auto entry = reinterpret_cast<SigningLibraryEntry>(::dlsym(module, kSigningLibrarySymbol));
  if (entry == nullptr) {
    problem = std::string("the signing module has no ") + kSigningLibrarySymbol;
    return nullptr;
  }
  const SigningLibrary* library = entry();
  if (library->init() < 0) {
    problem = "the signing library could not start";
    return nullptr;
  }
  return library;
}

}  // namespace

const SigningLibrary& signingLibrary() {
  // A failure is kept too: the sysop is told the same each time, and the
  // loader is not asked again.
  static std::string problem;
  static const SigningLibrary* const library = loadSigningLibrary(problem);
  if (library == nullptr) throw LeagueError{problem};
  return *library;
}

}  // namespace nox
