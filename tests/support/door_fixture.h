#pragma once
// A whole Door over fakes, for tests of the door and of whole runs.
#include <string>

#include "door/door.h"
#include "door/run.h"
#include "door/shutdown.h"
#include "session/session_fixture.h"
#include "tests/support/temp_dir.h"

namespace nox::testing {

// A door over fakes, as main builds it over the real parts.
struct DoorFixture {
  FakeConsole console;
  FakeSerial serial;
  FakeClock clock;
  FakeRandom random;
  Door door{console, serial, clock, random};

  void remoteCaller(bool colour = true) {
    openRemoteLine(door.state, door.session, serial, colour);
  }
};

// A door directory in dir for a GAP caller whose DOOR.SYS says port and
// minutes, with an empty player file.
inline void writeCaveDoor(const TempDir& dir, const std::string& minutes,
                          const std::string& port = "COM1:") {
  dir.write("Nox.cfg",
            "THE CAVE\r\nSam\r\nSysop\r\nDOOR.SYS\r\ncolor.ans\r\nmono.asc\r\nNO\r\nN\r\nO\r\n");
  dir.write("board.txt", "GAP\r\n");
  std::string door;
  for (int line = 1; line <= 20; ++line) {
    if (line == 1) door += port;
    if (line == 10) door += "JOHN SMITH";
    if (line == 19) door += minutes;
    if (line == 20) door += "GR";
    door += "\n";
  }
  dir.write("DOOR.SYS", door);
  dir.write("nox.dat", "\"\",\"\",\"\"\r\n");
}

}  // namespace nox::testing
