#include "base/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace nox {
namespace {

// The program's own place, as the kernel knows it.
std::string programDirectory() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string exe(path, static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

}  // namespace

void* openProgramModule(std::string_view name, std::string& problem) {
  const std::string dir = programDirectory();
  std::string tried;
  for (const std::string& place : {dir, dir + "/" NOX_MODULE_FROM_PROGRAM}) {
    const std::string path = place + "/" + std::string(name);
    if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    tried = ::dlerror();
  }
  problem = tried;
  return nullptr;
}

}  // namespace nox
