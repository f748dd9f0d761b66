#include "session/guards.h"

#include <string>

#include "base/signals.h"
#include "base/text_rules.h"
#include "session/output.h"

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

void redrawMinutes(Terminal& t) {
  TextScreen& screen = t.console.screen();
  const TextScreen::CursorPlace place = screen.cursorPlace();
  std::uint8_t attr = screen.attributeAt(place.row, place.col);
  screen.showCursor(false);
  screen.setColour(pcWhite, pcBlue);
  screen.moveCursor(kStatusRow, kMinutesColumn);
  screen.write(minutesField(t.state.minutesLeft));
  screen.setWindow(kGameWindowBottom);
  screen.setColour(attr & 0x0f, pcBlack);
  screen.restoreCursorPlace(place);
  screen.showCursor(true);
}

void giveWarning(Terminal& t) {
  std::string warning = "** You have" + numberText(t.lastWarning) + " minutes remaining! **";
  TextScreen& screen = t.console.screen();
  screen.newLine();
  screen.write(warning);
  screen.newLine();
  if (!t.state.localMode) {
    sendLine(t);
    sendToCaller(t, warning);
    sendToCaller(t, crlf);
  }
  sendLine(t);
}

[[noreturn]] void timeLimitExceeded(Terminal& t) {
  constexpr std::string_view text = "Time Limit has been Exceeded!";
  send(t, Colour::red, "");
  t.console.screen().write(text);
  t.console.screen().newLine();
  sendToCaller(t, text);
  sendToCaller(t, crlf);
  endVisit(t, exitTimeUp);
}

}  // namespace

bool carrierGone(Terminal& t) {
  // SIGTERM or SIGHUP with no line to lose (LOCAL, or the line already gone)
  // still ends the visit once, saved as on a lost line.
  if (t.state.localMode) return hangupSignalled() && t.state.exitReason != exitCarrierLost;
  return t.serial.serialCarrierLost() != 0;
}

void checkCarrier(Terminal& t) {
  if (!carrierGone(t)) return;
  if (t.state.localMode) endVisit(t, exitCarrierLost);
  t.serial.serialClose();
  TextScreen& screen = t.console.screen();
  screen.setWindow(kScreenRows);
  screen.clearWindow();
  screen.newLine();
  showCarrierDropped(screen);
  t.state.localMode = true;
  endVisit(t, exitCarrierLost);
}

void minuteTick(Terminal& t) {
  t.state.minutesLeft = clamp16(static_cast<long long>(t.state.minutesLeft) - 1);
  redrawMinutes(t);
  int left = t.state.minutesLeft;
  if (left >= 1 && left <= 3 && t.lastWarning != left) {
    t.lastWarning = left;
    giveWarning(t);
    return;
  }
  // At or below 0: a visit that began with no time left ends at its first tick too.
  if (left <= 0) timeLimitExceeded(t);
}

void sysopRecall(Terminal& t) {
  sendLine(t);
  sendLine(t);
  send(t, Colour::red, "Sysop has requested that you return to ");
  send(t, Colour::yellow, t.state.bbsName);
  sendLine(t);
  sendLine(t);
  sendLine(t);
  sendClosingText(t, {"", "", Colour::white});
  endVisit(t, exitSysopRecall);
}

void sendClosingText(Terminal& t, const ClosingLayout& layout) {
  send(t, Colour::white, std::string(layout.closingIndent).append(kClosingText));
  send(t, Colour::white, kReturningText);
  send(t, layout.placeColour, t.state.bbsName);
  sendLine(t);
  sendLineIn(t, Colour::white, std::string(layout.waitIndent).append("Please Wait..."));
  sendLineIn(t, Colour::white, "");
}

void showCarrierDropped(TextScreen& screen) {
  screen.setColour(pcLightRed, pcBlack);
  screen.write(kCarrierDroppedText);
  screen.newLine();
}

void drawStatusLine(Terminal& t) {
  TextScreen& screen = t.console.screen();
  screen.setWindow(kScreenRows);
  clearScreen(t);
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
  screen.write(t.state.userName);
  tabTo(screen, statusColumn);
  screen.write(status);
  tabTo(screen, kConnectColumn);
  screen.write("{" + t.state.connectLabel + "}");
  tabTo(screen, kMinutesColumn);
  screen.write(minutesField(t.state.minutesLeft));
  screen.newLine();
  tabTo(screen, kHintColumn);
  screen.write(std::string("[F10]=Return to ") + (localBoard(t.state) ? "LOCAL" : "BBS"));

  screen.setWindow(kGameWindowBottom);
  send(t, Colour::yellow, "");
  sendLine(t);
  screen.moveCursor(1, 1);
  screen.showCursor(true);
}

}  // namespace nox
