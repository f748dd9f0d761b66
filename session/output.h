#pragma once
// Output to the local screen and the caller's line. Every operation takes
// what it writes; nothing waits in a field for the next call. The local
// screen is written first and always shows colour; the line gets the same
// bytes, with a colour's ANSI code in front when the caller takes colour,
// until the line is out of use (a console visit, or the carrier lost).
#include <cstddef>
#include <string_view>

namespace nox {

struct Session;

// Colour::plain has no colour of its own: the text goes in the current one
// and no code goes to the line.
enum class Colour { plain, green, cyan, red, yellow, white };

// The fragment in its colour, no line end. An empty text only changes the
// colour (and sends the colour's code).
void send(Session& s, Colour colour, std::string_view text);
// send, with blanks first that bring the text to its column.
void sendAfterBlanks(Session& s, Colour colour, std::size_t blanks, std::string_view text);
// The line end after whatever was written.
void sendLine(Session& s);
// The blanks and the plain text, then the line end, which the text goes with.
void sendLineAfterBlanks(Session& s, std::size_t blanks, std::string_view text);
// The text, then the line end; plain text goes with the line end itself.
void sendLineIn(Session& s, Colour colour, std::string_view text);
// The common form of the colour fragments: the local colour, then the
// caller's code and the text.
void sendColored(Session& s, int localColour, std::string_view code, std::string_view text);
// The caller's screen is cleared (the local one is not) and text follows as
// a fragment in the current colour.
void clearScreen(Session& s, std::string_view text = {});
// The local half of "clear": the text window is emptied, cursor to its top left.
void clearLocalWindow(Session& s);
// clearScreen then the local clear: what the screens call "clear".
void clearBoth(Session& s);
void pausePrompt(Session& s);
// Whether colour callers get the ANSI codes; start-up sets it once.
void enableAnsi(Session& s);
void disableAnsi(Session& s);

// Raw bytes to the caller only (echo, warnings), when the line is in use.
void sendToCaller(Session& s, std::string_view bytes);
// Sends what the line collected; before every wait and at the end.
void flushToCaller(Session& s);

}  // namespace nox
