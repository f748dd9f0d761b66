#pragma once
// The terminal layer over fakes, for the terminal's tests. The run object is
// called door as in the higher fixtures: it is the door as this layer sees it.
#include <string>

#include "terminal/guards.h"
#include "terminal/output.h"
#include "terminal/terminal.h"
#include "tests/support/fakes.h"

namespace nox::testing {

// A remote caller on the fake line, with or without colour codes.
inline void openRemoteLine(Terminal& t, FakeSerial& serial, bool colour) {
  t.state.localMode = 0;
  serial.serialOpen(1, 0, 0, 0, 0, 3);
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

// How often needle stands in haystack, overlaps counted.
inline std::size_t occurrences(std::string_view haystack, std::string_view needle) {
  std::size_t count = 0;
  for (auto at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

struct TerminalFixture {
  FakeConsole console;
  FakeSerial serial;
  FakeClock clock;
  Terminal door{console, serial, clock};

  void remoteCaller(bool colour = true) { openRemoteLine(door, serial, colour); }
};

}  // namespace nox::testing
