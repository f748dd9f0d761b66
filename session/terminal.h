#pragma once
// What the caller and the sysop see and type. Terminal holds the run's
// platform parts and the state of output, input and the guards; the higher
// layers extend it (Records, Game, Door), so every operation takes the
// narrowest context it needs.
#include <cstdint>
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
  bool inHandler = false;       // a handler runs: its own event waits
};

struct Terminal {
  Terminal(Console& c, SerialDriver& s, Clock& k)
      : console(c), callerLine(s), serial(callerLine), clock(k) {}
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Console& console;
  // The line as the door uses it: the real one, in the caller's character set.
  CharsetLine callerLine;
  SerialDriver& serial;
  Clock& clock;

  DoorState state;
  // The sysop's choice; applied to colour callers once the line is open.
  Charset charset = Charset::cp437;

  // Colour callers get the ANSI codes (enableAnsi).
  bool ansi = false;

  // Guards.
  int lastWarning = 0;
  EventTraps traps;
};

// Stores the reason and leaves the visit by throwing VisitEnded.
[[noreturn]] void endVisit(Terminal& t, ExitReason reason);

}  // namespace nox
