#include "session/output.h"

#include "session/guards.h"
#include "session/input.h"

namespace nox {
namespace {

struct ColourRow {
  Colour colour;
  int localColour;
  std::string_view code;  // sent in front of the fragment once ANSI is on
};

constexpr ColourRow kColours[] = {
    {Colour::green, pcLightGreen, "\x1b[1;32;40m"}, {Colour::cyan, pcLightCyan, "\x1b[1;36;40m"},
    {Colour::red, pcLightRed, "\x1b[1;31;40m"},     {Colour::yellow, pcYellow, "\x1b[1;33;40m"},
    {Colour::white, pcWhite, "\x1b[1;37;40m"},
};
constexpr std::string_view kClearCode = "\x1b[2J\x1b[H";

bool lineInUse(const Terminal& t) {
  return !t.state.localMode;
}

// The fragment after its code is chosen: on the screen, past the carrier
// check, then to the caller.
void emitFragment(Terminal& t, std::string_view code, std::string_view text) {
  t.console.screen().write(text);
  checkCarrier(t);
  if (lineInUse(t)) {
    t.serial.serialSend(code);
    t.serial.serialSend(text);
  }
}

// The one line end: the text (in the current colour) and the line end; with
// the line in use the carrier is checked once both were sent.
void endLine(Terminal& t, std::string_view text) {
  TextScreen& screen = t.console.screen();
  screen.write(text);
  screen.newLine();
  if (!lineInUse(t)) return;
  t.serial.serialSend(text);
  t.serial.serialSend(crlf);
  checkCarrier(t);
}

}  // namespace

void sendColored(Terminal& t, int localColour, std::string_view code, std::string_view text) {
  t.console.screen().setColour(localColour, pcBlack);
  emitFragment(t, code, text);
}

void send(Terminal& t, Colour colour, std::string_view text) {
  for (const ColourRow& row : kColours) {
    if (row.colour == colour) {
      sendColored(t, row.localColour, t.ansi ? row.code : std::string_view(), text);
      return;
    }
  }
  emitFragment(t, {}, text);
}

void sendLine(Terminal& t) {
  endLine(t, {});
}

void sendLineIn(Terminal& t, Colour colour, std::string_view text) {
  if (colour == Colour::plain) {
    endLine(t, text);
    return;
  }
  send(t, colour, text);
  sendLine(t);
}

void clearScreen(Terminal& t, std::string_view text) {
  emitFragment(t, t.ansi ? kClearCode : std::string_view(), text);
}

void clearLocalWindow(Terminal& t) {
  t.console.screen().clearWindow();
}

void clearBoth(Terminal& t) {
  clearScreen(t);
  clearLocalWindow(t);
}

void pausePrompt(Terminal& t) {
  sendLine(t);
  send(t, Colour::white, "                         Press [");
  send(t, Colour::red, "ENTER");
  send(t, Colour::white, "] to continue...");
  readKey(t);
}

void enableAnsi(Terminal& t) {
  t.ansi = true;
}

void disableAnsi(Terminal& t) {
  t.ansi = false;
}

void sendToCaller(Terminal& t, std::string_view bytes) {
  if (lineInUse(t)) t.serial.serialSend(bytes);
}

void flushToCaller(Terminal& t) {
  if (lineInUse(t)) t.serial.serialFlush();
}

}  // namespace nox
