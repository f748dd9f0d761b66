#include "door/door.h"
#include "terminal/input.h"
#include "terminal/output.h"

namespace nox {
namespace {

bool keepsRecords(int reason) {
  return reason != exitFailure && reason != exitNoRoom && reason != exitOncePerDay &&
         reason != exitSysopRecall;
}

void offerScoreBoard(Door& d) {
  sendLine(d);
  send(d, Colour::white, "                    Do you wish to see the score's (Y) / N : ");
  readInput(d);
  if (d.inputLine == "N") {
    sendLine(d);
    send(d, Colour::white, "                    See you later...");
    sendLine(d);
    sendLine(d);
  } else {
    showScoreBoard(d);
  }
}

void closingText(Door& d) {
  sendLine(d);
  send(d, Colour::white, "               Closing the ");
  send(d, Colour::white, "Door and Returning to ");
  send(d, Colour::red, d.state.bbsName);
  sendLine(d);
  sendLineIn(d, Colour::white, "                    Please Wait...");
  sendLineIn(d, Colour::white, "");
}

}  // namespace

void shutdownDoor(Door& d) {
  int reason = d.state.exitReason;
  if (keepsRecords(reason)) {
    saveRecords(d);
    d.scoreSaved = true;
    if (d.state.commandLine != "LOCAL") writeBulletins(d);
    if (reason == exitEndOfDay) offerScoreBoard(d);
  }
  closingText(d);
  if (d.state.localMode == 0) d.serial.serialClose();
}

}  // namespace nox
