#include "session/guards.h"

#include <string>

#include "base/signals.h"
#include "base/text_rules.h"
#include "session/output.h"
#include "session/session.h"

namespace nox {
namespace {

constexpr int kStatusRow = 24;
constexpr int kHintRow = 25;
constexpr int kGameWindowBottom = 23;
constexpr int kNameColumn = 2;
constexpr int kConnectColumn = 60;
constexpr int kMinutesColumn = 76;
constexpr int kHintColumn = 56;
constexpr int kMinutesWidth = 5;

// The status lines' TAB: a column already passed continues on the next row.
void tabTo(TextScreen& screen, int column) {
  if (screen.cursorCol() > column) screen.newLine();
  screen.moveCursor(screen.cursorRow(), column);
}

// The minutes as the status line shows them: five columns, blank-filled, cut.
// Longer text would wrap onto row 25 and scroll the status line away.
std::string minutesField(int minutes) {
  std::string field = numberText(minutes);
  field.resize(kMinutesWidth, ' ');
  return field;
}

void redrawMinutes(Session& s) {
  TextScreen& screen = s.console.screen();
  const TextScreen::CursorPlace place = screen.cursorPlace();
  std::uint8_t attr = screen.attributeAt(place.row, place.col);
  screen.showCursor(false);
  screen.setColour(pcWhite, pcBlue);
  screen.moveCursor(kStatusRow, kMinutesColumn);
  screen.write(minutesField(s.minutesLeft));
  screen.setWindow(kGameWindowBottom);
  screen.setColour(attr & 0x0f, pcBlack);
  screen.restoreCursorPlace(place);
  screen.showCursor(true);
}

void giveWarning(Session& s) {
  std::string warning = "** You have" + numberText(s.lastWarning) + " minutes remaining! **";
  TextScreen& screen = s.console.screen();
  screen.newLine();
  screen.write(warning);
  screen.newLine();
  if (lineInUse(s)) {
    sendLine(s);
    sendToCaller(s, warning);
    sendToCaller(s, crlf);
  }
  sendLine(s);
}

[[noreturn]] void timeLimitExceeded(Session& s) {
  constexpr std::string_view text = "Time Limit has been Exceeded!";
  send(s, Colour::red, "");
  s.console.screen().write(text);
  s.console.screen().newLine();
  sendToCaller(s, text);
  sendToCaller(s, crlf);
  endVisit(s, exitTimeUp);
}

}  // namespace

bool callerGone(const Session& s) {
  return hangupSignalled() || s.carrierLost || s.exitReason == exitCarrierLost ||
         (lineInUse(s) && s.serial.serialCarrierLost() != 0);
}

bool carrierGone(Session& s) {
  // SIGTERM or SIGHUP with no line to lose (LOCAL, or the line already gone)
  // still ends the visit once, saved as on a lost line.
  if (!lineInUse(s)) return hangupSignalled() && s.exitReason != exitCarrierLost;
  return s.serial.serialCarrierLost() != 0;
}

void checkCarrier(Session& s) {
  if (!carrierGone(s)) return;
  if (!lineInUse(s)) endVisit(s, exitCarrierLost);
  s.serial.serialClose();
  TextScreen& screen = s.console.screen();
  screen.setWindow(kScreenRows);
  screen.clearWindow();
  screen.newLine();
  showCarrierDropped(screen);
  s.carrierLost = true;
  endVisit(s, exitCarrierLost);
}

void minuteTick(Session& s) {
  s.minutesLeft = clamp16(static_cast<long long>(s.minutesLeft) - 1);
  redrawMinutes(s);
  int left = s.minutesLeft;
  if (left >= 1 && left <= 3 && s.lastWarning != left) {
    s.lastWarning = left;
    giveWarning(s);
    return;
  }
  // At or below 0: a visit that began with no time left ends at its first tick too.
  if (left <= 0) timeLimitExceeded(s);
}

void sysopRecall(Session& s) {
  sendLine(s);
  sendLine(s);
  send(s, Colour::red, "Sysop has requested that you return to ");
  send(s, Colour::yellow, s.state.bbsName);
  sendLine(s);
  sendLine(s);
  sendLine(s);
  sendClosingText(s, {"", "", Colour::white});
  endVisit(s, exitSysopRecall);
}

void sendClosingText(Session& s, const ClosingLayout& layout) {
  send(s, Colour::white, std::string(layout.closingIndent).append(kClosingText));
  send(s, Colour::white, kReturningText);
  send(s, layout.placeColour, s.state.bbsName);
  sendLine(s);
  sendLineIn(s, Colour::white, std::string(layout.waitIndent).append("Please Wait..."));
  sendLineIn(s, Colour::white, "");
}

void showCarrierDropped(TextScreen& screen) {
  screen.setColour(pcLightRed, pcBlack);
  screen.write(kCarrierDroppedText);
  screen.newLine();
}

void drawStatusLine(Session& s) {
  TextScreen& screen = s.console.screen();
  screen.setWindow(kScreenRows);
  clearScreen(s);
  screen.clearWindow();

  std::string status = std::string(productName) + " " + std::string(versionText);
  int statusColumn = (79 - static_cast<int>(status.size())) / 2;

  screen.setColour(pcWhite, pcBlue);
  screen.showCursor(false);
  for (int row : {kStatusRow, kHintRow}) {
    screen.moveCursor(row, 1);
    screen.write(std::string(kScreenCols, ' '));
  }
  screen.moveCursor(kStatusRow, 1);
  tabTo(screen, kNameColumn);
  screen.write(s.state.userName);
  tabTo(screen, statusColumn);
  screen.write(status);
  tabTo(screen, kConnectColumn);
  screen.write("{" + s.state.connectLabel + "}");
  tabTo(screen, kMinutesColumn);
  screen.write(minutesField(s.minutesLeft));
  screen.newLine();
  tabTo(screen, kHintColumn);
  screen.write(std::string("[F10]=Return to ") + (localBoard(s.state) ? "LOCAL" : "BBS"));

  screen.setWindow(kGameWindowBottom);
  send(s, Colour::yellow, "");
  sendLine(s);
  screen.moveCursor(1, 1);
  screen.showCursor(true);
}

}  // namespace nox
