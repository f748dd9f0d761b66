#pragma once
// One stream of what happens while the door waits for an answer: the
// sysop's F10, the minute ticks, the idle time running out, a local key,
// the caller hanging up and the caller's bytes, each with the time it was
// taken. The reads take their keys from it and hand the trap events to
// their handlers, so a handler never runs inside an output or input
// operation, and a tick that falls due while a handler runs comes next.
#include <cstdint>
#include <limits>
#include <string>

namespace nox {

struct Session;

enum class EventKind { sysopKey, minuteTick, idle, localKey, hangUp, callerBytes };

struct Event {
  EventKind kind;
  std::int64_t atMs = 0;  // the clock's monotonic time when it was taken
  std::string bytes;      // the local key, or every byte the line held then
};

inline constexpr std::int64_t kTickMs = 60'000;
// An answer not begun or continued for this long ends the visit.
inline constexpr std::int64_t kIdleMs = 3 * kTickMs;
inline constexpr std::int64_t kNeverMs = std::numeric_limits<std::int64_t>::max();

// Arming: F10 bound to sysopRecall; a 60-second timer bound to minuteTick,
// counted from now. An F10 pressed before the arming recalls nobody.
void armSysopTrap(Session& s);
void armTimerTrap(Session& s);
// Milliseconds until the next tick is due (0 when overdue); -1 when unarmed.
std::int64_t msUntilNextTick(Session& s);

// The next event, in the order of one polling pass: F10 when armed, a tick
// that fell due (each one owed, one after the other), idle once the clock
// reaches idleAtMs, a local key, a hang-up, the caller's bytes. With none
// there, what was collected for the caller leaves and the door blocks until
// one may be there; a hang-up found by that write is the event.
Event nextEvent(Session& s, std::int64_t idleAtMs);

// Runs the handler of a trap event (sysopKey or minuteTick). A handler that
// ends the visit with its own reason disarms its trap.
void deliverEvent(Session& s, const Event& event);

}  // namespace nox
