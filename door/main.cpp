#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <ostream>
#include <string>

#include "base/signals.h"
#include "door/options.h"
#include "door/run.h"
#include "line/exact_output.h"
#include "line/standard_error.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  nox::SystemClock clock;
  nox::RunSettings settings;
  if (const auto status = nox::takeOptions(args, settings, clock, std::cout, std::cerr)) {
    return *status;
  }
  const nox::HangupSignals hangups;
  nox::SeededRandom random;
  auto console = nox::makeHostConsole(clock);
  auto serial = nox::makeHostSerialDriver(clock);
  int status;
  std::string consoleProblem;
  {
    nox::Door door(*console, *serial, clock, random);
    door.state.charset = settings.charset;
    // The shell's line may still be cooked: the trap's CR LF must not double.
    nox::ExactOutputBuffer shellBuffer(STDOUT_FILENO);
    std::ostream shell(&shellBuffer);
    door.shellOutput = &shell;
    if (!nox::standardErrorIsCallersLine()) door.separateError = &std::cerr;
    status = nox::runDoor(door, nox::commandTail(args));
    consoleProblem = door.consoleProblem;
  }
  // Whatever way the run ended, the line and the terminal go back as found.
  serial->serialClose();
  serial.reset();
  console.reset();
  if (!consoleProblem.empty()) {
    std::fprintf(stderr, "noxman: LOCAL needs a terminal that can show its 80x25 screen: %s\n",
                 consoleProblem.c_str());
  }
  if (status == nox::statusInvalidCommand) {
    std::printf("\n%s\n\n", nox::kInvalidCommandLineText.data());
  }
  return status;
}
