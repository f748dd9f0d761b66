#include <unistd.h>

#include <ext/stdio_sync_filebuf.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/signals.h"
#include "door/league_commands.h"
#include "door/options.h"
#include "door/run.h"
#include "line/exact_output.h"
#include "line/standard_error.h"

namespace {

// A stream on a stdio file through stdio's own buffer, as std::cout's and
// std::cerr's are, so that what printf writes keeps its place. Not
// <iostream>: it sets up the C++ locales in every start, and a BBS's start
// never writes to a stream.
struct StdioStream {
  explicit StdioStream(FILE* file, bool unitBuffered = false) : buffer(file) {
    if (unitBuffered) stream.setf(std::ios_base::unitbuf);
  }
  __gnu_cxx::stdio_sync_filebuf<char> buffer;
  std::ostream stream{&buffer};
};

std::optional<int> takeGivenOptions(std::vector<std::string>& args, nox::RunSettings& settings,
                                    nox::Clock& clock) {
  if (!nox::optionsGiven(args)) return std::nullopt;
  StdioStream out(stdout), err(stderr, true);
  err.stream.tie(&out.stream);
  return nox::takeOptions(args, settings, clock, out.stream, err.stream);
}

// The streams of a person at a shell (Door::shellOutput, separateError),
// each made the first time the door writes there.
class ShellStreams {
 public:
  std::ostream& output() {
    if (!output_) {
      // The shell's line may still be cooked: the trap's CR LF must not double.
      outputBuffer_.emplace(STDOUT_FILENO);
      output_.emplace(&*outputBuffer_);
    }
    return *output_;
  }
  std::ostream& error() {
    if (!error_) error_.emplace(stderr, true);
    return error_->stream;
  }

 private:
  std::optional<nox::ExactOutputBuffer> outputBuffer_;  // outlives its stream
  std::optional<std::ostream> output_;
  std::optional<StdioStream> error_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  nox::SystemClock clock;
  nox::RunSettings settings;
  if (const auto status = takeGivenOptions(args, settings, clock)) return *status;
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
    ShellStreams shell;
    door.shellOutput = [&]() -> std::ostream& { return shell.output(); };
    if (!nox::standardErrorIsCallersLine()) {
      door.separateError = [&]() -> std::ostream& { return shell.error(); };
    }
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
