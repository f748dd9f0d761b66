#include <cerrno>
#include <cstring>

#include "base/door_failure.h"
#include "base/error_numbers.h"

namespace nox {

int errorNumberFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
      return kBadFileName;
    case ENOTDIR:
      return kPathNotFound;
    case EISDIR:
      return kPathFileAccessError;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EBUSY:
      return kFileAlreadyOpen;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case ELOOP:
    case EIO:
    default:
      return kPathFileAccessError;
  }
}

DoorFailure systemFailure(int err, std::string path, std::string operation) {
  return DoorFailure(errorNumberFromErrno(err), std::move(path), std::move(operation),
                     std::strerror(err));
}

}  // namespace nox
