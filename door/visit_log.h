#pragma once
// What the door tells the sysop besides nox.Err: its own log "nox.log" in the
// door's directory (a line when a visit starts, one when it ends, one per
// failure) and, for a failure, standard error when that is not the caller's
// line. Nothing the caller typed is written, only the drop file's name, made
// safe. Writing the log never fails a visit.
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/door_failure.h"
#include "session/door_state.h"

namespace nox {

struct Door;

inline constexpr const char* kDoorLogName = "nox.log";

// Appends "MM-DD-YYYY hh:mm:ss node N [pid] text" to nox.log: N is the
// visit's node (visitNode), "?" while none is known.
void logLine(Door& d, std::string_view text);
// The same for a command that runs without a visit: "node -".
void logLine(Clock& clock, std::string_view text);

// After the line to the caller was opened: the configuration, the BBS type and
// its layout, the drop file's facts and the line. Held in d.heldLogLine, so
// the first screen goes before the log is opened; any later line of the
// door's writes it first.
void logVisitStart(Door& d);
// Writes the held first line, if it is still held.
void writeHeldLogLine(Door& d);
// The exit reason as number and words, the program's status, minutes
// played, whether the caller's row was saved.
void logVisitEnd(Door& d, int status);
// Carrier gone before the door began: nothing saved.
void logFastExit(Door& d, int status);
// The failure in the log and, when it is separate, on standard error.
void reportFailure(Door& d, const DoorFailure& failure);
// The failure on standard error alone, when it is separate.
void tellStandardError(Door& d, const DoorFailure& failure);

// "error 53 (file not found): open for reading NOX.CFG: No such file or directory"
std::string failureText(const DoorFailure& failure);
// text in double quotes, control bytes as '?': a value that stays on its line.
std::string quotedText(std::string_view text);
// "idle", "sysop recall", ... for an ExitReason code.
std::string_view exitReasonWords(ExitReason reason);

}  // namespace nox
