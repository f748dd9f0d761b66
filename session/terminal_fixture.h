#pragma once
// A run object of any layer over fakes; the terminal's tests use it as the
// terminal sees the door, the game's and the door's as theirs.
#include <string>
#include <type_traits>

#include "session/guards.h"
#include "session/output.h"
#include "session/terminal.h"
#include "tests/support/fakes.h"
#include "tests/support/occurrences.h"

namespace nox::testing {

// A remote caller on the fake line, with or without colour codes.
inline void openRemoteLine(Terminal& t, FakeSerial& serial, bool colour) {
  t.state.localMode = false;
  t.state.portNumber = 1;
  serial.serialOpen(1, 0, 0, 0, 0, flowBoth);
  if (colour) {
    enableAnsi(t);
  } else {
    disableAnsi(t);
  }
}

// A caller from a GAP board on COM1, in colour, with 45 minutes left.
inline void caveCaller(Terminal& t, FakeSerial& serial) {
  DoorState& s = t.state;
  s.commandLine = "NOX.CFG";
  s.userName = "JOHN SMITH";
  s.connectLabel = "Current";
  s.bbsName = "THE CAVE";
  s.bbsType = "GAP";
  s.minutesLeft = 45;
  s.colorBulletinPath = "color.ans";
  s.monoBulletinPath = "mono.asc";
  openRemoteLine(t, serial, true);
}

// The door as start-up leaves it: traps armed, status lines drawn, and what
// that sent forgotten.
inline void startVisit(Terminal& t, FakeSerial& serial) {
  armSysopTrap(t);
  armTimerTrap(t);
  drawStatusLine(t);
  serial.sent.clear();
}

// Run is Terminal, Records, Game or Door; the random parts go only to those
// that draw.
template <typename Run>
struct FakeRun {
  FakeConsole console;
  FakeSerial serial;
  FakeClock clock;
  FakeRandom random;
  Run door = make();

  void remoteCaller(bool colour = true) { openRemoteLine(door, serial, colour); }

 private:
  Run make() {
    if constexpr (std::is_constructible_v<Run, Console&, SerialDriver&, Clock&, Random&>) {
      return Run{console, serial, clock, random};
    } else {
      return Run{console, serial, clock};
    }
  }
};

using TerminalFixture = FakeRun<Terminal>;

}  // namespace nox::testing
