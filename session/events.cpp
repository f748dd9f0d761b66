#include "session/events.h"

#include <algorithm>
#include <array>
#include <utility>

#include "session/guards.h"
#include "session/output.h"
#include "session/session.h"

namespace nox {
namespace {

Event taken(Session& s, EventKind kind, std::string bytes = {}) {
  return {kind, s.clock.monotonicMs(), std::move(bytes)};
}

// Every byte the driver holds now, as one chunk; a hang-up in the middle
// loses what was read. A caller who never stops sending gets cut into
// chunks of one buffer's worth.
Event callerBytes(Session& s) {
  constexpr std::size_t kMaxChunk = 1024;
  std::string chunk;
  while (chunk.size() < kMaxChunk && s.serial.serialDataWaiting() != 0) {
    chunk += static_cast<char>(s.serial.serialReadByte());
    if (carrierGone(s)) return taken(s, EventKind::hangUp);
  }
  return taken(s, EventKind::callerBytes, std::move(chunk));
}

// Blocks until a key or a byte may be there, the next tick or the idle
// time falls due, or a lone ESC ripens, so a waiting door uses no
// processor time.
void waitForActivity(Session& s, std::int64_t idleAtMs) {
  s.console.present();
  if (s.beforeFirstWait) std::exchange(s.beforeFirstWait, nullptr)();
  std::int64_t timeout = msUntilNextTick(s);
  if (timeout < 0) timeout = kTickMs;
  if (idleAtMs != kNeverMs) timeout = std::min(timeout, idleAtMs - s.clock.monotonicMs());
  std::int64_t keyDelay = s.console.pendingKeyDelayMs();
  if (keyDelay >= 0) timeout = std::min(timeout, keyDelay);
  const std::array<int, 2> fds{s.console.waitFd(), s.serial.waitFd()};
  s.clock.waitForInput(fds, timeout);
}

}  // namespace

void endVisit(Session& s, ExitReason reason) {
  s.exitReason = reason;
  throw VisitEnded{reason};
}

void armSysopTrap(Session& s) {
  s.console.takeSysopEvent();
  s.traps.sysopArmed = true;
}

void armTimerTrap(Session& s) {
  s.traps.timerArmed = true;
  s.traps.nextTickMs = s.clock.monotonicMs() + kTickMs;
}

std::int64_t msUntilNextTick(Session& s) {
  if (!s.traps.timerArmed) return -1;
  std::int64_t left = s.traps.nextTickMs - s.clock.monotonicMs();
  return left < 0 ? 0 : left;
}

Event nextEvent(Session& s, std::int64_t idleAtMs) {
  for (;;) {
    if (s.traps.sysopArmed && s.console.takeSysopEvent()) return taken(s, EventKind::sysopKey);
    if (s.traps.timerArmed && s.clock.monotonicMs() >= s.traps.nextTickMs) {
      s.traps.nextTickMs += kTickMs;
      return taken(s, EventKind::minuteTick);
    }
    if (s.clock.monotonicMs() >= idleAtMs) return taken(s, EventKind::idle);
    std::string key = s.console.readKey();
    if (!key.empty()) return taken(s, EventKind::localKey, std::move(key));
    if (carrierGone(s)) return taken(s, EventKind::hangUp);
    if (s.serial.serialDataWaiting() != 0) return callerBytes(s);
    flushToCaller(s);
    if (carrierGone(s)) return taken(s, EventKind::hangUp);
    waitForActivity(s, idleAtMs);
  }
}

void deliverEvent(Session& s, const Event& event) {
  const bool recall = event.kind == EventKind::sysopKey;
  bool& armed = recall ? s.traps.sysopArmed : s.traps.timerArmed;
  try {
    if (recall) {
      sysopRecall(s);
    } else {
      minuteTick(s);
    }
  } catch (const VisitEnded& ended) {
    if (ended.reason == (recall ? exitSysopRecall : exitTimeUp)) armed = false;
    throw;
  }
}

}  // namespace nox
