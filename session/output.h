#pragma once
// Output to the local screen and the caller's line. A caller puts the next
// fragment into outLine and calls one operation, which writes and empties it.
#include <string_view>

#include "session/terminal.h"

namespace nox {

enum class Colour { plain, green, cyan, red, yellow, white };

void sendLine(Terminal& t);
void sendColored(Terminal& t, int localColour, std::string_view code);
void sendGreen(Terminal& t);
void sendCyan(Terminal& t);
void sendRed(Terminal& t);
void sendYellow(Terminal& t);
void sendWhite(Terminal& t);
void clearScreen(Terminal& t);
// The local half of "clear": the text window is emptied, cursor to its top left.
void clearLocalWindow(Terminal& t);
// clearScreen then the local clear: what the screens call "clear".
void clearBoth(Terminal& t);
void pausePrompt(Terminal& t);
void enableAnsi(Terminal& t);
void disableAnsi(Terminal& t);

// outLine := text, then the colour's operation. Colour::plain only stores the
// text, so the next sendLine writes it without a colour of its own.
void send(Terminal& t, Colour colour, std::string_view text);
// send, then sendLine.
void sendLineIn(Terminal& t, Colour colour, std::string_view text);

// Raw bytes to the caller only (echo, warnings), when the line is in use.
void sendToCaller(Terminal& t, std::string_view bytes);
// Sends what the line collected; before every wait and at the end.
void flushToCaller(Terminal& t);

}  // namespace nox
