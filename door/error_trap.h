#pragma once
// The one handler of every failure of a visit: the caller is told, nox.Err
// gets its line, and the visit ends with exitFailure.
#include <string>
#include <string_view>
#include <vector>

namespace nox {

struct Session;

inline constexpr const char* kErrorLogName = "nox.Err";

// Shows the failure in the current colour, appends its line to "nox.Err",
// then ends the visit with exitFailure. A failure here is not trapped again.
// callerText, when there is one, follows the trap's own texts.
[[noreturn]] void errorTrap(Session& t, int errorNumber, std::string_view callerText = {});
// The lines errorTrap shows for a failure, without line ends.
std::vector<std::string> errorTrapTexts(int errorNumber, std::string_view callerText = {});
// The line errorTrap appends to "nox.Err"; the date starts in column 29.
std::string errorLogLine(int errorNumber, std::string_view date, std::string_view time);

}  // namespace nox
