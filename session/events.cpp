#include "session/guards.h"

namespace nox {
namespace {

// Runs one handler with its own event held. A handler that ends the visit
// with its own reason is not delivered again.
template <typename Handler>
void runHandler(Terminal& t, Handler handler, int ownReason, bool& armed) {
  t.traps.inHandler = true;
  try {
    handler(t);
  } catch (const VisitEnded& ended) {
    t.traps.inHandler = false;
    if (ended.reason == ownReason) armed = false;
    throw;
  } catch (...) {
    t.traps.inHandler = false;
    throw;
  }
  t.traps.inHandler = false;
}

}  // namespace

void endVisit(Terminal& t, ExitReason reason) {
  t.state.exitReason = reason;
  throw VisitEnded{reason};
}

void armSysopTrap(Terminal& t) {
  t.console.takeSysopEvent();  // a press before the arming recalls nobody
  t.traps.sysopArmed = true;
}

void armTimerTrap(Terminal& t) {
  t.traps.timerArmed = true;
  t.traps.nextTickMs = t.clock.monotonicMs() + kTickMs;
}

std::int64_t msUntilNextTick(Terminal& t) {
  if (!t.traps.timerArmed) return -1;
  std::int64_t left = t.traps.nextTickMs - t.clock.monotonicMs();
  return left < 0 ? 0 : left;
}

void deliverPendingEvents(Terminal& t) {
  if (t.traps.inHandler) return;
  if (t.traps.sysopArmed && t.console.takeSysopEvent()) {
    runHandler(t, sysopRecall, exitSysopRecall, t.traps.sysopArmed);
  }
  // Every tick that fell due is counted, one after the other.
  while (t.traps.timerArmed && t.clock.monotonicMs() >= t.traps.nextTickMs) {
    t.traps.nextTickMs += kTickMs;
    runHandler(t, minuteTick, exitTimeUp, t.traps.timerArmed);
  }
}

}  // namespace nox
