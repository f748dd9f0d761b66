#include "session/output.h"

#include <utility>

#include "session/guards.h"
#include "session/input.h"

namespace nox {
namespace {

// outLine and pendingColour are empty whenever no operation runs, also when
// a carrier check ends the visit half-way.
struct EmptyOnExit {
  Terminal& t;
  ~EmptyOnExit() {
    t.outLine.clear();
    t.pendingColour.clear();
  }
};

// Steps shared by the colour operations and clearScreen, after the code is set.
void emitFragment(Terminal& t) {
  EmptyOnExit empty{t};
  t.console.screen().write(t.outLine);
  checkCarrier(t);
  if (!t.state.localMode) {
    t.serial.serialSend(t.pendingColour);
    t.serial.serialSend(t.outLine);
  }
}

}  // namespace

void sendLine(Terminal& t) {
  EmptyOnExit empty{t};
  TextScreen& screen = t.console.screen();
  if (t.state.localMode) {
    screen.write(t.outLine);
    screen.newLine();
    return;
  }
  t.serial.serialSend(t.pendingColour);
  t.pendingColour.clear();
  screen.write(t.outLine);
  screen.newLine();
  t.serial.serialSend(t.outLine);
  t.serial.serialSend(crlf);
  t.outLine.clear();
  checkCarrier(t);
}

void sendColored(Terminal& t, int localColour, std::string_view code) {
  t.console.screen().setColour(localColour, pcBlack);
  t.pendingColour = code;
  emitFragment(t);
}

void sendGreen(Terminal& t) {
  sendColored(t, pcLightGreen, t.codes.green);
}
void sendCyan(Terminal& t) {
  sendColored(t, pcLightCyan, t.codes.cyan);
}
void sendRed(Terminal& t) {
  sendColored(t, pcLightRed, t.codes.red);
}
void sendYellow(Terminal& t) {
  sendColored(t, pcYellow, t.codes.yellow);
}
void sendWhite(Terminal& t) {
  sendColored(t, pcWhite, t.codes.white);
}

void clearScreen(Terminal& t) {
  t.pendingColour = t.codes.clear;
  emitFragment(t);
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
  readInput(t);
}

void enableAnsi(Terminal& t) {
  t.codes = ColourCodes{"\x1b[1;32;40m", "\x1b[1;36;40m", "\x1b[1;31;40m",
                        "\x1b[1;33;40m", "\x1b[1;37;40m", "\x1b[2J\x1b[H"};
}

void disableAnsi(Terminal& t) {
  t.codes = ColourCodes{};
}

void send(Terminal& t, Colour colour, std::string_view text) {
  using Sender = void (*)(Terminal&);
  static constexpr std::pair<Colour, Sender> kSenders[] = {
      {Colour::green, sendGreen},   {Colour::cyan, sendCyan},   {Colour::red, sendRed},
      {Colour::yellow, sendYellow}, {Colour::white, sendWhite},
  };
  t.outLine = text;
  for (const auto& [c, sender] : kSenders) {
    if (c == colour) sender(t);
  }
}

void sendLineIn(Terminal& t, Colour colour, std::string_view text) {
  send(t, colour, text);
  sendLine(t);
}

void sendToCaller(Terminal& t, std::string_view bytes) {
  if (!t.state.localMode) t.serial.serialSend(bytes);
}

void flushToCaller(Terminal& t) {
  if (!t.state.localMode) t.serial.serialFlush();
}

}  // namespace nox
