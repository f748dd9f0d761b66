#pragma once
// A file or device operation failed. The number is the door's own error
// number (platform/error_numbers.h), never a host errno.
#include "platform/error_numbers.h"

namespace nox {

struct DoorFailure {
  int errorNumber;
};

}  // namespace nox
