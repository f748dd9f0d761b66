#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <ostream>
#include <string>

#include "base/signals.h"
#include "door/league_commands.h"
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
  bool leagueSendDue = false;
  std::string bbsName;
  {
    nox::Door door(*console, *serial, clock, random);
    nox::takeRunSettings(door.state, settings);
    // The shell's line may still be cooked: the trap's CR LF must not double.
    nox::ExactOutputBuffer shellBuffer(STDOUT_FILENO);
    std::ostream shell(&shellBuffer);
    door.shellOutput = &shell;
    if (!nox::standardErrorIsCallersLine()) door.separateError = &std::cerr;
    status = nox::runDoor(door, nox::commandTail(args));
    consoleProblem = door.consoleProblem;
    leagueSendDue = door.playerFile.saved() && door.state.runMode == nox::RunMode::bbs;
    bbsName = door.state.bbsName;
  }
  // Whatever way the run ended, the line and the terminal go back as found.
  serial->serialClose();
  serial.reset();
  console.reset();
  // The caller is gone from the line by now; the league's packet is made
  // by a process of its own that the BBS does not wait for.
  if (leagueSendDue) nox::sendLeagueAfterVisit(bbsName);
  if (!consoleProblem.empty()) {
    std::fprintf(stderr, "noxman: LOCAL needs a terminal that can show its 80x25 screen: %s\n",
                 consoleProblem.c_str());
  }
  if (status == nox::statusInvalidCommand) {
    std::printf("\n%s\n\n", nox::kInvalidCommandLineText.data());
  }
  return status;
}
