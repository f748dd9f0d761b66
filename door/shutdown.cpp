#include "door/shutdown.h"

#include <array>
#include <cstdint>

#include "game/player_screens.h"
#include "game/score_board.h"
#include "session/guards.h"
#include "session/input.h"
#include "session/output.h"

namespace nox {
namespace {

bool keepsRecords(ExitReason reason) {
  return reason != exitFailure && reason != exitNoRoom && reason != exitOncePerDay &&
         reason != exitPlayingElsewhere && reason != exitSysopRecall;
}

void offerScoreBoard(Door& d) {
  sendLine(d.session);
  send(d.session, Colour::white, "                    Do you wish to see the score's (Y) / N : ");
  if (readKey(d.session).text == "N") {
    sendLine(d.session);
    send(d.session, Colour::white, "                    See you later...");
    sendLine(d.session);
    sendLine(d.session);
  } else {
    showScoreBoard(d.game);
  }
}

void closingText(Door& d) {
  sendLine(d.session);
  sendClosingText(d.session, {"               ", "                    ", Colour::red});
}

// Endings whose closing text follows no pause prompt: without a moment's
// hold the BBS would draw its own screen over them at once.
bool endsUnread(ExitReason reason) {
  return reason == exitNoRoom || reason == exitOncePerDay || reason == exitPlayingElsewhere ||
         reason == exitIdle || reason == exitTimeUp || reason == exitSysopRecall ||
         reason == exitBeaten;
}

// Keys typed now are thrown away; a hang-up ends the hold at once.
void holdScreen(Door& d, std::int64_t untilMs) {
  while (d.session.serial.serialCarrierLost() == 0) {
    const std::int64_t left = untilMs - d.clock.monotonicMs();
    if (left <= 0) return;
    const std::array<int, 1> fds{d.session.serial.waitFd()};
    d.clock.waitForInput(fds, left);
    if (d.session.serial.serialDataWaiting() != 0) d.session.serial.serialFlushInput();
  }
}

// Only for a caller on a line: not LOCAL, not a local logon, not port 0.
void letTheCallerRead(Door& d, ExitReason reason) {
  if (!lineInUse(d.session) || d.state.portNumber == 0) return;
  const std::int64_t wroteAt = d.clock.monotonicMs();
  d.session.serial.serialDrain(kCloseDrainMs);
  if (endsUnread(reason)) holdScreen(d, wroteAt + kCloseHoldMs);
}

}  // namespace

void shutdownDoor(Door& d) {
  ExitReason reason = d.session.exitReason;
  if (keepsRecords(reason)) {
    saveRecords(d.game);
    if (reason == exitEndOfDay) offerScoreBoard(d);
  }
  closingText(d);
  letTheCallerRead(d, reason);
  if (lineInUse(d.session)) d.session.serial.serialClose();
}

}  // namespace nox
