#include "door/startup.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "door/config.h"
#include "door/drop_file.h"
#include "door/presence.h"
#include "door/refusal.h"
#include "door/visit_log.h"
#include "door/watch_service.h"
#include "files/text_file.h"
#include "game/player_screens.h"
#include "line/charset_probe.h"
#include "session/guards.h"
#include "session/output.h"

namespace nox {
namespace {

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

// A port that reaches no line while a caller sits on the standard line
// would leave that caller three minutes before a blank screen.
void refuseUnreachableCaller(Door& d, const std::string& portFile) {
  const DoorState& s = d.state;
  if (s.portNumber != 0 || !d.session.serial.standardLineLive()) return;
  const std::string reason =
      "port " + quotedText(s.portText) + " reaches no line, and a caller is on the standard line";
  if (!portFile.empty()) {
    throw refusal(Refusal::portReachesNoLine, wholePath(portFile), "take the port from line 1 of",
                  reason);
  }
  throw refusal(Refusal::portReachesNoLine, wholePath(s.dropFilePath),
                "take the port from " + std::string(dropFilePortPlace(s.dropLayout)) + " of",
                reason);
}

void remoteSetUp(Door& d) {
  DoorState& s = d.state;
  refuseUnreachableCaller(d, applyPortFiles(s));
  if (s.graphics == Graphics::colour) enableAnsi(d.session);
  if (s.graphics == Graphics::mono) disableAnsi(d.session);
  prepareCallerLine(s, d.session.serial);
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

// A terminal that cannot show the local screen ends the visit before it
// begins, since nothing else could show it to the one at the console.
void attachLocalConsole(Door& d) {
  const std::string problem = d.console.attachTerminal();
  if (problem.empty()) return;
  if (d.state.runMode == RunMode::local) {
    d.consoleProblem = problem;
    throw ConsoleUnusable{};
  }
  throw refusal(Refusal::noLocalConsole, {}, "show the local screen of a local logon", problem);
}

// Before anything is played or written: what the configuration names must
// be somewhere a save can write without destroying the door's own files.
void refuseBulletinOverOwnFile(Door& d) {
  if (const std::optional<std::string> clash = bulletinOverOwnFile(d.state)) {
    throw refusal(Refusal::bulletinOverOwnFile, wholePath(d.state.configPath),
                  "take the bulletin paths from", *clash);
  }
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
      logLine(d, "presence: " + wholePath(kPresenceDirName) + " stayed locked by " +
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

}  // namespace

void startUp(Door& d) {
  DoorState& s = d.state;
  // Until the visit is entered among those running, nothing writes a file
  // the checks below look at, and they look at the same few many times.
  std::optional<KeptLooks> looks(std::in_place);
  if (s.runMode == RunMode::bbs) {
    readConfiguration(s);
    readBoardType(s);
    readDropFile(s);
    refuseBulletinOverOwnFile(d);
    if (const std::optional<std::string> stale = staleDropFile(s, d.clock)) {
      logLine(d, "warning: " + *stale);
    }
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
  d.session.beforeFirstWait = [&d] { writeHeldLogLine(d); };
  armSysopTrap(d.session);
  armTimerTrap(d.session);
  if (!s.localMode && d.session.serial.serialCarrierLost() != 0) fastExit(d);
  chooseCallerCharset(d);
  drawStatusLine(d.session);
  looks.reset();
  enterPresence(d);
  offerWatch(d);
  loadPlayerFile(d.game);
}

}  // namespace nox
