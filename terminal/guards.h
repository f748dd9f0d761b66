#pragma once
// The connection and time guards, and the delivery of the two trap events.
#include "terminal/terminal.h"

namespace nox {

void checkCarrier(Terminal& t);
void minuteTick(Terminal& t);
void sysopRecall(Terminal& t);
void drawStatusLine(Terminal& t);

// Arming: F10 bound to sysopRecall; a 60-second timer bound to minuteTick,
// counted from now.
void armSysopTrap(Terminal& t);
void armTimerTrap(Terminal& t);
// Runs the handlers of events that are due. Called only between steps (the
// start of every polling pass of readInput), never inside an operation.
void deliverPendingEvents(Terminal& t);
// Milliseconds until the next tick is due (0 when overdue); -1 when unarmed.
std::int64_t msUntilNextTick(Terminal& t);

inline constexpr std::int64_t kTickMs = 60'000;

}  // namespace nox
