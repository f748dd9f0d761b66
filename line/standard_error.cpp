#include "line/standard_error.h"

#include <sys/stat.h>
#include <unistd.h>

namespace nox {

bool standardErrorIsCallersLine() {
  struct stat out {};
  struct stat err {};
  if (::fstat(STDERR_FILENO, &err) != 0) return true;
  if (::fstat(STDOUT_FILENO, &out) != 0) return false;
  if (out.st_dev == err.st_dev && out.st_ino == err.st_ino) return true;
  // The same terminal opened twice is still the caller's screen.
  return S_ISCHR(out.st_mode) && S_ISCHR(err.st_mode) && out.st_rdev == err.st_rdev;
}

}  // namespace nox
