#include <cstdio>

#include "door/door.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  nox::installHangupHandlers();
  nox::SystemClock clock;
  nox::SeededRandom random;
  auto console = nox::makeHostConsole();
  auto serial = nox::makeHostSerialDriver();
  int status;
  {
    nox::Door door(*console, *serial, clock, random);
    status = nox::runDoor(door, nox::commandTailFromArgs(argc, argv));
  }
  // Whatever way the run ended, the line and the terminal go back as found.
  serial->serialClose();
  serial.reset();
  console.reset();
  if (status == nox::statusInvalidCommand) {
    std::printf("\n%s\n\n", nox::kInvalidCommandLineText.data());
  }
  return status;
}
