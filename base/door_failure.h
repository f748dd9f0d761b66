#pragma once
// A file or device operation failed. The number is the door's own error
// number (base/error_numbers.h), never a host errno. The rest is for the
// sysop's log: each part may be empty when it is not known.
#include <string>
#include <utility>

#include "base/error_numbers.h"

namespace nox {

struct DoorFailure {
  explicit DoorFailure(int number, std::string failedPath = {}, std::string failedOperation = {},
                       std::string hostReason = {})
      : errorNumber(number),
        path(std::move(failedPath)),
        operation(std::move(failedOperation)),
        systemText(std::move(hostReason)) {}

  int errorNumber;
  std::string path;        // the file or device
  std::string operation;   // what was being done: "open for reading", "rename", ...
  std::string systemText;  // the host's own words for its error, e.g. "No such file or directory"
  // For the few failures the caller is told the why of: one line, shown
  // after the error trap's texts. Empty for the others.
  std::string callerText;
};

// A failure of the host call operation on path with errno err.
DoorFailure systemFailure(int err, std::string path, std::string operation);

}  // namespace nox
