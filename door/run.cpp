#include "door/run.h"

#include <cstdint>
#include <new>
#include <stdexcept>
#include <system_error>

#include "base/door_failure.h"
#include "base/random.h"
#include "door/error_trap.h"
#include "door/refusal.h"
#include "door/shutdown.h"
#include "door/startup.h"
#include "door/visit_log.h"
#include "door/watch_service.h"
#include "files/text_file.h"
#include "game/game.h"
#include "game/title.h"
#include "records/player_file_text.h"

namespace nox {
namespace {

// The failure the current exception stands for, in the door's numbering.
DoorFailure failureOfCurrentException() {
  try {
    throw;
  } catch (const DoorFailure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return DoorFailure(kOutOfMemory);
  } catch (const std::length_error& error) {
    return DoorFailure(kOutOfStringSpace, {}, {}, error.what());
  } catch (const std::overflow_error& error) {
    return DoorFailure(kOverflow, {}, {}, error.what());
  } catch (const std::system_error& error) {
    return DoorFailure(errorNumberFromErrno(error.code().value()), {}, {}, error.what());
  } catch (const std::exception& error) {
    return DoorFailure(kIllegalFunctionCall, {}, {}, error.what());
  }
}

// Before the door knows where the caller is, the person who started it (the
// caller behind the BBS or the sysop at a shell) reads the trap's texts on
// standard output, plain.
void showOnShell(Door& d, const DoorFailure& failure) {
  if (d.callerPlaced || !d.shellOutput) return;
  std::ostream& shell = d.shellOutput();
  for (const std::string& line : errorTrapTexts(failure.errorNumber, failure.callerText)) {
    shell << line << crlf;
  }
  shell.flush();
}

// The time of day, as the door has always seeded, mixed with the monotonic
// clock and what sets this process apart: two nodes that take callers in
// the same second still draw sequences of their own.
std::uint32_t visitSeed(Clock& clock) {
  std::vector<std::uint32_t> words = processEntropy();
  words.push_back(static_cast<std::uint32_t>(clock.secondsSinceMidnight()));
  const auto ms = static_cast<std::uint64_t>(clock.monotonicMs());
  words.push_back(static_cast<std::uint32_t>(ms));
  words.push_back(static_cast<std::uint32_t>(ms >> 32));
  return mixedSeed(words);
}

std::string_view releaseWords(RowRelease release) {
  switch (release) {
    case RowRelease::restored:
      return "taken out again; the file is as it was before the visit";
    case RowRelease::removed:
      return "taken out again";
    case RowRelease::leftAlone:
      return "saved or removed since by another process; left as it is";
    case RowRelease::nothingReserved:
      break;
  }
  return {};
}

// A visit that saved nothing gives back the row its admission reserved;
// its watchers see the end, then it leaves the visits running.
void leaveTheDoor(Door& d) {
  if (const auto& reserved = d.playerFile.reservedRow()) {
    const std::string name = reserved->row.name;
    try {
      const RowRelease release = d.playerFile.releaseReservedRow();
      logLine(d, "nox.dat: the row reserved for " + quotedText(name) + " " +
                     std::string(releaseWords(release)));
    } catch (...) {
      reportFailure(d, failureOfCurrentException());
    }
  }
  endWatch(d);
  d.presence.reset();
}

// A door directory holds the players or the BBS type; a door started
// anywhere else (the BBS's own directory) would scatter nox.Err and nox.log
// there, so it writes nothing at all.
bool outsideDoorDirectory(Door& d) {
  if (d.state.runMode != RunMode::bbs) return false;
  // nox.dat first: it is mostly there by its exact name, and BOARD.TXT mostly
  // as board.txt, which only a scan of the directory finds.
  if (fileExists(kPlayerFileName) || fileExists("BOARD.TXT")) return false;
  const DoorFailure failure =
      refusal(Refusal::outsideDoorDirectory, wholePath("."), "start the door in",
              "not a door directory (no board.txt, no nox.dat there); nothing was written - start "
              "the door in its own directory, as noxman-node does");
  showOnShell(d, failure);
  tellStandardError(d, failure);
  return true;
}

enum class Outcome { visitEnded, fastExit, noConsole, endAtOnce };

// Runs one stretch of the visit; a failure goes to the error trap, which
// ends the visit. A failure once the trap was entered ends the program.
template <typename Body>
Outcome guarded(Door& d, Body body) {
  bool& trapEntered = d.errorTrapEntered;
  try {
    try {
      body();
      return Outcome::visitEnded;
    } catch (const VisitEnded&) {
      return Outcome::visitEnded;
    } catch (const FastExit&) {
      return Outcome::fastExit;
    } catch (const ConsoleUnusable&) {
      return Outcome::noConsole;
    } catch (...) {
      const DoorFailure failure = failureOfCurrentException();
      reportFailure(d, failure);
      if (trapEntered) return Outcome::endAtOnce;
      trapEntered = true;
      showOnShell(d, failure);
      errorTrap(d.session, failure.errorNumber, failure.callerText);
    }
  } catch (const VisitEnded&) {
    return Outcome::visitEnded;
  } catch (...) {
    reportFailure(d, failureOfCurrentException());
    return Outcome::endAtOnce;
  }
}

}  // namespace

std::string commandTail(const std::vector<std::string>& args) {
  std::string tail;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += args[i];
  }
  return tail;
}

int runDoor(Door& d, std::string_view commandTail) {
  takeCommandLine(d.state, commandTail);
  if (d.state.commandLine.empty()) {
    TextScreen& screen = d.console.screen();
    screen.newLine();
    screen.write(kInvalidCommandLineText);
    screen.newLine();
    screen.newLine();
    return statusInvalidCommand;
  }
  if (outsideDoorDirectory(d)) return statusFailure;
  d.random.seed(visitSeed(d.clock));
  d.visitStartMs = d.clock.monotonicMs();

  Outcome outcome = guarded(d, [&] {
    startUp(d);
    titleSequence(d.game);
  });
  if (outcome == Outcome::fastExit) {
    logFastExit(d, statusVisitEnded);
    return statusVisitEnded;
  }
  if (outcome == Outcome::noConsole) return statusFailure;
  if (outcome == Outcome::endAtOnce) {
    leaveTheDoor(d);
    logVisitEnd(d, statusFailure);
    return statusFailure;
  }
  return closeVisit(d);
}

int closeVisit(Door& d) {
  // Each rerun waits less than the one before, so a few always suffice.
  constexpr int kMaxShutdownRuns = 16;
  Outcome outcome = Outcome::visitEnded;
  for (int run = 0; run < kMaxShutdownRuns; ++run) {
    bool finished = false;
    outcome = guarded(d, [&] {
      shutdownDoor(d);
      finished = true;
    });
    if (finished || outcome == Outcome::endAtOnce) break;
  }
  d.console.present();
  leaveTheDoor(d);
  const int status = outcome == Outcome::endAtOnce || d.session.exitReason == exitFailure
                         ? statusFailure
                         : statusVisitEnded;
  logVisitEnd(d, status);
  return status;
}
}  // namespace nox
