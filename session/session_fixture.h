#pragma once
// A session over fakes with the configuration it reads, and the helpers that
// set it up as the start-up would; the game's and the door's fixtures build
// on the same helpers.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <utility>

#include "session/events.h"
#include "session/guards.h"
#include "session/output.h"
#include "session/session.h"
#include "tests/support/fakes.h"
#include "tests/support/occurrences.h"

namespace nox::testing {

// A remote caller on the fake line, with or without colour codes.
inline void openRemoteLine(DoorState& state, Session& session, FakeSerial& serial, bool colour) {
  state.localMode = false;
  state.portNumber = 1;
  serial.serialOpen(1, 0, 0, 0, 0, flowBoth);
  if (colour) {
    enableAnsi(session);
  } else {
    disableAnsi(session);
  }
}

// A caller from a GAP board on COM1, in colour, with 45 minutes left.
inline void caveCaller(DoorState& s, Session& session, FakeSerial& serial) {
  s.commandLine = "NOX.CFG";
  s.userName = "JOHN SMITH";
  s.connectLabel = "Current";
  s.bbsName = "THE CAVE";
  s.bbsType = "GAP";
  s.dropLayout = DropLayout::doorSys;
  s.minutesLeft = 45;
  s.colorBulletinPath = "color.ans";
  s.monoBulletinPath = "mono.asc";
  session.minutesLeft = s.minutesLeft;
  openRemoteLine(s, session, serial, true);
}

// The door as start-up leaves it: traps armed, status lines drawn, and what
// that sent forgotten.
inline void startVisit(Session& session, FakeSerial& serial) {
  armSysopTrap(session);
  armTimerTrap(session);
  drawStatusLine(session);
  serial.sent.clear();
}

// A line whose chunks reach the receive buffer only once the clock has come
// to their time, so a tick or the idle time can fall between two keys.
class TimedLine : public FakeSerial {
 public:
  explicit TimedLine(FakeClock& clock) : clock_(clock) {}
  void arriveAt(std::int64_t ms, std::string chunk) { timed_.emplace_back(ms, std::move(chunk)); }
  int serialDataWaiting() override {
    while (!timed_.empty() && clock_.nowMs >= timed_.front().first) {
      arrive(std::move(timed_.front().second));
      timed_.pop_front();
    }
    return FakeSerial::serialDataWaiting();
  }
  // When the next chunk arrives; kNeverMs when none is left.
  std::int64_t nextArrivalMs() const { return timed_.empty() ? kNeverMs : timed_.front().first; }

 private:
  FakeClock& clock_;
  std::deque<std::pair<std::int64_t, std::string>> timed_;
};

// A clock whose waits end when the line's next chunk arrives, as a wait on
// a real line does.
class ArrivalClock : public FakeClock {
 public:
  const TimedLine* line = nullptr;

 protected:
  void block(const WaitFor& what, std::int64_t timeoutMs) override {
    const std::int64_t before = nowMs;
    FakeClock::block(what, timeoutMs);
    if (line != nullptr) nowMs = std::max(before, std::min(nowMs, line->nextArrivalMs()));
  }
};

// A remote caller whose keys arrive at given times.
struct TimedRun {
  TimedRun() {
    clock.line = &serial;
    openRemoteLine(state, session, serial, false);
  }
  FakeConsole console;
  ArrivalClock clock;
  TimedLine serial{clock};
  DoorState state;
  Session session{console, serial, clock, state};
};

// A session over fakes; state is what it reads of the configuration.
struct SessionFixture {
  FakeConsole console;
  FakeSerial serial;
  FakeClock clock;
  DoorState state;
  Session session{console, serial, clock, state};

  void remoteCaller(bool colour = true) { openRemoteLine(state, session, serial, colour); }
};

}  // namespace nox::testing
