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

// Blanks that bring a text to its column, handed on without a string made of them.
template <typename Put>
void putBlanks(std::size_t count, Put put) {
  constexpr std::string_view kBlanks = "                                                  ";
  for (; count > kBlanks.size(); count -= kBlanks.size()) put(kBlanks);
  if (count > 0) put(kBlanks.substr(0, count));
}

// The fragment after its code is chosen: on the screen, past the carrier
// check, then to the caller.
void emitFragment(Session& s, std::string_view code, std::size_t blanks, std::string_view text) {
  TextScreen& screen = s.console.screen();
  putBlanks(blanks, [&](std::string_view b) { screen.write(b); });
  screen.write(text);
  checkCarrier(s);
  if (lineInUse(s)) {
    s.serial.serialSend(code);
    putBlanks(blanks, [&](std::string_view b) { s.serial.serialSend(b); });
    s.serial.serialSend(text);
  }
}

// The one line end: the text (in the current colour) and the line end; with
// the line in use the carrier is checked once both were sent.
void endLine(Session& s, std::size_t blanks, std::string_view text) {
  TextScreen& screen = s.console.screen();
  putBlanks(blanks, [&](std::string_view b) { screen.write(b); });
  screen.write(text);
  screen.newLine();
  if (!lineInUse(s)) return;
  putBlanks(blanks, [&](std::string_view b) { s.serial.serialSend(b); });
  s.serial.serialSend(text);
  s.serial.serialSend(crlf);
  checkCarrier(s);
}

}  // namespace

void sendColored(Session& s, int localColour, std::string_view code, std::string_view text) {
  s.console.screen().setColour(localColour, pcBlack);
  emitFragment(s, code, 0, text);
}

void send(Session& s, Colour colour, std::string_view text) {
  sendAfterBlanks(s, colour, 0, text);
}

void sendAfterBlanks(Session& s, Colour colour, std::size_t blanks, std::string_view text) {
  for (const ColourRow& row : kColours) {
    if (row.colour == colour) {
      s.console.screen().setColour(row.localColour, pcBlack);
      emitFragment(s, s.ansi ? row.code.view() : std::string_view(), blanks, text);
      return;
    }
  }
  emitFragment(s, {}, blanks, text);
}

void sendLine(Session& s) {
  endLine(s, 0, {});
}

void sendLineAfterBlanks(Session& s, std::size_t blanks, std::string_view text) {
  endLine(s, blanks, text);
}

void sendLineIn(Session& s, Colour colour, std::string_view text) {
  if (colour == Colour::plain) {
    endLine(s, 0, text);
    return;
  }
  send(s, colour, text);
  sendLine(s);
}

void clearScreen(Session& s, std::string_view text) {
  emitFragment(s, s.ansi ? kClearCode : std::string_view(), 0, text);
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
