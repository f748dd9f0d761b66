#include <cerrno>

#include "platform/door_failure.h"

namespace nox {

int errorNumberFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return 53;
    case EACCES:
    case EPERM:
    case EROFS:
      return 70;
    case ENOSPC:
    case EDQUOT:
      return 61;
    case ENAMETOOLONG:
    case EINVAL:
      return 64;
    case ENOTDIR:
      return 76;
    case EISDIR:
      return 75;
    case EMFILE:
    case ENFILE:
      return 67;
    case EBUSY:
      return 55;
    case ENXIO:
    case ENODEV:
      return 68;
    case EIO:
    default:
      return 57;
  }
}

}  // namespace nox
