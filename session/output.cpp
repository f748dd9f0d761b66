#include "session/output.h"

#include "base/colours.h"
#include "session/guards.h"
#include "session/input.h"
#include "session/session.h"

namespace nox {
namespace {

struct ColourRow {
  Colour colour;
  int localColour;
  ColourCode code;  // sent in front of the fragment once ANSI is on
};

constexpr ColourRow colourRow(Colour colour, int localColour) {
  return {colour, localColour, pcColourCode(localColour, pcBlack)};
}

constexpr ColourRow kColours[] = {
    colourRow(Colour::green, pcLightGreen), colourRow(Colour::cyan, pcLightCyan),
    colourRow(Colour::red, pcLightRed),     colourRow(Colour::yellow, pcYellow),
    colourRow(Colour::white, pcWhite),
};
constexpr std::string_view kClearCode = ansi::clearScreen;

// The fragment after its code is chosen: on the screen, past the carrier
// check, then to the caller.
void emitFragment(Session& s, std::string_view code, std::string_view text) {
  s.console.screen().write(text);
  checkCarrier(s);
  if (lineInUse(s)) {
    s.serial.serialSend(code);
    s.serial.serialSend(text);
  }
}

// The one line end: the text (in the current colour) and the line end; with
// the line in use the carrier is checked once both were sent.
void endLine(Session& s, std::string_view text) {
  TextScreen& screen = s.console.screen();
  screen.write(text);
  screen.newLine();
  if (!lineInUse(s)) return;
  s.serial.serialSend(text);
  s.serial.serialSend(crlf);
  checkCarrier(s);
}

}  // namespace

void sendColored(Session& s, int localColour, std::string_view code, std::string_view text) {
  s.console.screen().setColour(localColour, pcBlack);
  emitFragment(s, code, text);
}

void send(Session& s, Colour colour, std::string_view text) {
  for (const ColourRow& row : kColours) {
    if (row.colour == colour) {
      sendColored(s, row.localColour, s.ansi ? row.code.view() : std::string_view(), text);
      return;
    }
  }
  emitFragment(s, {}, text);
}

void sendLine(Session& s) {
  endLine(s, {});
}

void sendLineIn(Session& s, Colour colour, std::string_view text) {
  if (colour == Colour::plain) {
    endLine(s, text);
    return;
  }
  send(s, colour, text);
  sendLine(s);
}

void clearScreen(Session& s, std::string_view text) {
  emitFragment(s, s.ansi ? kClearCode : std::string_view(), text);
}

void clearLocalWindow(Session& s) {
  s.console.screen().clearWindow();
}

void clearBoth(Session& s) {
  clearScreen(s);
  clearLocalWindow(s);
}

void pausePrompt(Session& s) {
  sendLine(s);
  send(s, Colour::white, "                         Press [");
  send(s, Colour::red, "ENTER");
  send(s, Colour::white, "] to continue...");
  readKey(s);
}

void enableAnsi(Session& s) {
  s.ansi = true;
}

void disableAnsi(Session& s) {
  s.ansi = false;
}

void sendToCaller(Session& s, std::string_view bytes) {
  if (lineInUse(s)) s.serial.serialSend(bytes);
}

void flushToCaller(Session& s) {
  if (lineInUse(s)) s.serial.serialFlush();
}

}  // namespace nox
