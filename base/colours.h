#pragma once
// The one colour vocabulary of both programs: the PC's colour numbers, and
// the ANSI escape codes that show them on a caller's or a sysop's terminal.
#include <initializer_list>
#include <string>
#include <string_view>

namespace nox {

// The PC's colour numbers: all sixteen as foregrounds, the first eight as
// backgrounds.
enum PcColour : int {
  pcBlack,
  pcBlue,
  pcGreen,
  pcCyan,
  pcRed,
  pcMagenta,
  pcBrown,
  pcLightGrey,
  pcDarkGrey,
  pcLightBlue,
  pcLightGreen,
  pcLightCyan,
  pcLightRed,
  pcLightMagenta,
  pcYellow,
  pcWhite,
};

// ANSI's eight colours, in its own order (not the PC's).
enum class AnsiColour : int { black, red, green, yellow, blue, magenta, cyan, white };

// The ANSI colour of a PC colour's hue; the bright half (8 to 15) shares the
// hue of the dark half and is drawn bold.
AnsiColour ansiColourOf(int pcColour);

namespace ansi {

inline constexpr int reset = 0;
inline constexpr int bold = 1;
constexpr int foreground(AnsiColour c) {
  return 30 + static_cast<int>(c);
}
constexpr int background(AnsiColour c) {
  return 40 + static_cast<int>(c);
}

// Select graphic rendition: ESC [ and the parameters joined by ';', then 'm'.
std::string sgr(std::initializer_list<int> parameters);
// ESC [ count C: the cursor moves count columns right.
std::string cursorRight(int count);
inline constexpr std::string_view eraseDisplay = "\x1b[2J";
inline constexpr std::string_view cursorHome = "\x1b[H";

}  // namespace ansi

// The code that sets a PC foreground on a PC background (0 to 7): bold for a
// bright foreground, every other attribute reset for a dark one.
std::string pcColourCode(int foreground, int background);

}  // namespace nox
