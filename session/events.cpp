#include "session/events.h"

#include <algorithm>
#include <array>

#include "session/guards.h"
#include "session/output.h"

namespace nox {
namespace {

Event taken(Terminal& t, EventKind kind, std::string bytes = {}) {
  return {kind, t.clock.monotonicMs(), std::move(bytes)};
}

// Every byte the driver holds now, as one chunk; a hang-up in the middle
// loses what was read. A caller who never stops sending gets cut into
// chunks of one buffer's worth.
Event callerBytes(Terminal& t) {
  constexpr std::size_t kMaxChunk = 1024;
  std::string chunk;
  while (chunk.size() < kMaxChunk && t.serial.serialDataWaiting() != 0) {
    chunk += static_cast<char>(t.serial.serialReadByte());
    if (carrierGone(t)) return taken(t, EventKind::hangUp);
  }
  return taken(t, EventKind::callerBytes, std::move(chunk));
}

// Blocks until a key or a byte may be there, the next tick or the idle
// time falls due, or a lone ESC ripens, so a waiting door uses no
// processor time.
void waitForActivity(Terminal& t, std::int64_t idleAtMs) {
  t.console.present();
  std::int64_t timeout = msUntilNextTick(t);
  if (timeout < 0) timeout = kTickMs;
  if (idleAtMs != kNeverMs) timeout = std::min(timeout, idleAtMs - t.clock.monotonicMs());
  std::int64_t keyDelay = t.console.pendingKeyDelayMs();
  if (keyDelay >= 0) timeout = std::min(timeout, keyDelay);
  const std::array<int, 2> fds{t.console.waitFd(), t.serial.waitFd()};
  t.clock.waitForInput(fds, timeout);
}

}  // namespace

void endVisit(Terminal& t, ExitReason reason) {
  t.state.exitReason = reason;
  throw VisitEnded{reason};
}

void armSysopTrap(Terminal& t) {
  t.console.takeSysopEvent();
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

Event nextEvent(Terminal& t, std::int64_t idleAtMs) {
  for (;;) {
    if (t.traps.sysopArmed && t.console.takeSysopEvent()) return taken(t, EventKind::sysopKey);
    if (t.traps.timerArmed && t.clock.monotonicMs() >= t.traps.nextTickMs) {
      t.traps.nextTickMs += kTickMs;
      return taken(t, EventKind::minuteTick);
    }
    if (t.clock.monotonicMs() >= idleAtMs) return taken(t, EventKind::idle);
    std::string key = t.console.readKey();
    if (!key.empty()) return taken(t, EventKind::localKey, std::move(key));
    if (carrierGone(t)) return taken(t, EventKind::hangUp);
    if (t.serial.serialDataWaiting() != 0) return callerBytes(t);
    flushToCaller(t);
    if (carrierGone(t)) return taken(t, EventKind::hangUp);
    waitForActivity(t, idleAtMs);
  }
}

void deliverEvent(Terminal& t, const Event& event) {
  const bool recall = event.kind == EventKind::sysopKey;
  bool& armed = recall ? t.traps.sysopArmed : t.traps.timerArmed;
  try {
    if (recall) {
      sysopRecall(t);
    } else {
      minuteTick(t);
    }
  } catch (const VisitEnded& ended) {
    if (ended.reason == (recall ? exitSysopRecall : exitTimeUp)) armed = false;
    throw;
  }
}

}  // namespace nox
