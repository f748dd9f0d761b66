#pragma once
// A whole Door over fakes, for tests of the door and of whole runs.
#include "door/door.h"
#include "terminal/terminal_fixture.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace nox::testing {

struct DoorFixture {
  FakeConsole console;
  FakeSerial serial;
  FakeClock clock;
  FakeRandom random;
  Door door{console, serial, clock, random};

  // A remote caller on the fake line, with or without colour codes.
  void remoteCaller(bool colour = true) { openRemoteLine(door, serial, colour); }
};

}  // namespace nox::testing
