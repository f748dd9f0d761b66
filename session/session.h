#pragma once
// What the caller and the sysop see and type: one visit's session, made of
// the local console, the caller's line (in the caller's character set) and
// the clock it is given, with the state its output, reads and guards keep.
// It owns only the character-set layer; the console, the line, the clock and
// the door's configuration outlive it, and it never changes the latter.
#include <cstdint>
#include <functional>
#include <string>

#include "base/clock.h"
#include "console/console.h"
#include "line/charset_line.h"
#include "line/serial_driver.h"
#include "session/door_state.h"

namespace nox {

// Thrown by endVisit: the visit is over, shutdownDoor takes it from here.
struct VisitEnded {
  ExitReason reason;
};

struct EventTraps {
  bool sysopArmed = false;
  bool timerArmed = false;
  std::int64_t nextTickMs = 0;  // monotonic time of the next minute tick
};

struct Session {
  Session(Console& c, SerialDriver& s, Clock& k, const DoorState& config)
      : console(c), callerLine(s), serial(callerLine), clock(k), state(config) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Console& console;
  // The line as the door uses it: the real one, in the caller's character set.
  CharsetLine callerLine;
  SerialDriver& serial;
  Clock& clock;
  // Who plays, where, and the names the screens show.
  const DoorState& state;

  // The visit as it goes on: the minutes left, counted down by minuteTick
  // from what the drop file gave; why it ended, once it has.
  int minutesLeft = 0;
  ExitReason exitReason = exitFailure;
  // The caller's line dropped: checkCarrier closed it, and from then on
  // everything is local only. Apart from state.localMode, which says that the
  // visit is played at the console and never used the line.
  bool carrierLost = false;

  // Colour callers get the ANSI codes (enableAnsi).
  bool ansi = false;
  int lastWarning = 0;
  EventTraps traps;
  // Work that can wait until the caller has the first screen: run once,
  // right before the first wait for an answer.
  std::function<void()> beforeFirstWait;
};

// Output goes to the caller and keys come from the line: neither a visit
// at the console nor a carrier lost.
inline bool lineInUse(const Session& s) {
  return !s.state.localMode && !s.carrierLost;
}

// Stores the reason and leaves the visit by throwing VisitEnded.
[[noreturn]] void endVisit(Session& s, ExitReason reason);

}  // namespace nox
