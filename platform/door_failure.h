#pragma once
// A file or device operation failed. The number is the door's own error
// number (53 file not found, 61 disk full, ...), never a host errno.

namespace nox {

struct DoorFailure {
  int errorNumber;
};

// Maps a host errno onto the door's numbering; unknown conditions become 57.
int errorNumberFromErrno(int err);

}  // namespace nox
