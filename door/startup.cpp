#include <unistd.h>

#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "base/door_failure.h"
#include "base/random.h"
#include "base/text_rules.h"
#include "door/config.h"
#include "door/door.h"
#include "door/drop_file.h"
#include "door/error_trap.h"
#include "door/presence.h"
#include "door/visit_log.h"
#include "files/config_lines.h"
#include "game/player_screens.h"
#include "line/charset_probe.h"
#include "session/guards.h"
#include "session/output.h"

namespace nox {
namespace {

// The carrier was gone before the door began: nothing is saved or written.
struct FastExit {};
// LOCAL mode without a terminal that can show the screen.
struct ConsoleUnusable {};

void takeLocalDefaults(DoorState& s) {
  s.localMode = true;
  s.userName = "SYSOP";
  s.connectLabel = "Local";
  s.portText = "0";
  setBoardType(s, std::string(localText));
  s.graphicsMode = colorGraphics;
  s.graphics = Graphics::colour;
  s.minutesLeft = 999;
  s.bbsName = "DOS";
  s.playLimit = PlayLimit::unlimited;
}

void remoteSetUp(Door& d) {
  DoorState& s = d.state;
  applyPortFiles(s);
  if (s.graphics == Graphics::colour) enableAnsi(d.session);
  if (s.graphics == Graphics::mono) disableAnsi(d.session);
  offerDropFileLine(s, d.session.serial);
  // Speed 0 keeps whatever rate and framing the BBS left on the line.
  d.session.serial.serialOpen(s.portNumber, s.portIrq, 0, 0, 0, flowBoth);
}

[[noreturn]] void fastExit(Door& d) {
  TextScreen& screen = d.console.screen();
  screen.clearWindow();
  showCarrierDropped(screen);
  screen.newLine();
  screen.setColour(pcLightCyan, pcBlack);
  screen.write(kClosingText);
  screen.write(kReturningText);
  screen.write("BBS!");
  screen.newLine();
  screen.newLine();
  screen.setColour(pcLightMagenta, pcBlack);
  screen.write("Using fast exit to save data...");
  screen.newLine();
  screen.setColour(pcYellow, pcBlack);
  d.session.serial.serialClose();
  throw FastExit{};
}

// A terminal that cannot show the local screen ends a LOCAL game before it
// begins, since nothing else could show it; a caller logged on at the BBS
// console plays on, headless.
void attachLocalConsole(Door& d) {
  const std::string problem = d.console.attachTerminal();
  if (problem.empty()) return;
  if (d.state.runMode == RunMode::local) {
    d.consoleProblem = problem;
    throw ConsoleUnusable{};
  }
  logLine(d, "local console runs headless: " + problem);
}

// Colour callers get the sysop's character set; mono callers, who take no
// escape codes, keep the PC's bytes, as does a visit with no line to ask.
void chooseCallerCharset(Door& d) {
  const DoorState& s = d.state;
  if (d.state.charset == Charset::cp437 || s.localMode || s.portNumber == 0) return;
  if (s.graphics != Graphics::colour) return;
  const bool utf8 =
      d.state.charset == Charset::utf8 || probeUtf8Terminal(d.session.callerLine, d.clock);
  d.session.callerLine.setUtf8(utf8);
  if (d.state.charset == Charset::detect) {
    logLine(d, utf8 ? "character set: UTF-8, the caller's terminal answered as UTF-8"
                    : "character set: code page 437, no UTF-8 terminal answered");
  }
}

[[noreturn]] void refuseSecondVisit(Door& d, const VisitRecord& other) {
  logLine(d, "refused: " + quotedText(other.name) + " is playing on " + nodeWords(other.node) +
                 " now (process " + std::to_string(other.pid) + ")");
  if (d.state.playLimit != PlayLimit::unlimited) refuseOncePerDay(d.session);
  sendLine(d.session);
  sendLineIn(d.session, Colour::white,
             "                        You are already playing on " + nodeWords(other.node) + ".");
  endVisit(d.session, exitPlayingElsewhere);
}

// Before the title: a caller playing on another node now is refused there;
// otherwise the visit is recorded among those running. Where no record can
// be made the visit plays on unrecorded, and the log says so.
void enterPresence(Door& d) {
  const DoorState& s = d.state;
  std::optional<VisitRecord> other;
  try {
    const Presence presence(true, patientWait(d.clock, kPresencePatienceMs));
    if (!presence.held()) {
      logLine(d, std::string("presence: ") + kPresenceDirName + " stayed locked by " +
                     lockHolders(std::string(kPresenceDirName) + "/.") +
                     "; this visit is not recorded");
      return;
    }
    other = presence.playing(s.userName);
    if (!other) {
      const VisitRecord self{visitNode(s),
                             s.userName,
                             d.session.minutesLeft,
                             d.session.traps.nextTickMs,
                             d.clock.dateText() + " " + d.clock.timeText(),
                             ::getpid()};
      d.presence.emplace(presence.enter(self));
    }
  } catch (const DoorFailure& failure) {
    logLine(d, "presence: " + failureText(failure) + "; this visit is not recorded");
    return;
  }
  if (other) refuseSecondVisit(d, *other);
}

void startUp(Door& d) {
  DoorState& s = d.state;
  if (s.runMode == RunMode::bbs) {
    readConfiguration(s);
    readBoardType(s);
    readDropFile(s);
    if (s.localMode) {
      d.session.serial.serialOpen(0, 0, 0, 0, 0, flowNone);
      s.connectLabel = "Local";
      attachLocalConsole(d);
    } else {
      remoteSetUp(d);
    }
  } else {
    takeLocalDefaults(s);
    attachLocalConsole(d);
  }
  d.session.minutesLeft = s.minutesLeft;
  d.callerPlaced = true;
  logVisitStart(d);
  armSysopTrap(d.session);
  armTimerTrap(d.session);
  if (!s.localMode && d.session.serial.serialCarrierLost() != 0) fastExit(d);
  chooseCallerCharset(d);
  drawStatusLine(d.session);
  enterPresence(d);
  loadPlayerFile(d.game);
}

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
void showOnShell(Door& d, int errorNumber) {
  if (d.callerPlaced || d.shellOutput == nullptr) return;
  for (const std::string& line : errorTrapTexts(errorNumber)) *d.shellOutput << line << crlf;
  d.shellOutput->flush();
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

// A visit that saved nothing gives back the row its admission reserved,
// then leaves the visits running.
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
  d.presence.reset();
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
      showOnShell(d, failure.errorNumber);
      errorTrap(d.session, failure.errorNumber);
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
  d.random.seed(visitSeed(d.clock));
  d.visitStartMs = d.clock.monotonicMs();

  Outcome outcome = guarded(d, [&] {
    startUp(d);
    titleSequence(d.game);
  });
  if (outcome == Outcome::fastExit) {
    logFastExit(d);
    return statusVisitEnded;
  }
  if (outcome == Outcome::noConsole) return statusFailure;
  if (outcome == Outcome::endAtOnce) {
    leaveTheDoor(d);
    logVisitEnd(d);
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
  logVisitEnd(d);
  if (outcome == Outcome::endAtOnce || d.session.exitReason == exitFailure) return statusFailure;
  return statusVisitEnded;
}

}  // namespace nox
