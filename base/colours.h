#pragma once
// The one colour vocabulary of both programs: the PC's colour numbers, and
// the ANSI escape codes that show them on a caller's or a sysop's terminal.
#include <array>
#include <cstddef>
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
constexpr AnsiColour ansiColourOf(int pcColour) {
  constexpr std::array<AnsiColour, 8> kHues = {
      AnsiColour::black, AnsiColour::blue,    AnsiColour::green,  AnsiColour::cyan,
      AnsiColour::red,   AnsiColour::magenta, AnsiColour::yellow, AnsiColour::white,
  };
  return kHues[static_cast<std::size_t>(pcColour & 7)];
}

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
// The whole screen cleared and the cursor at its top left.
inline constexpr std::string_view clearScreen = "\x1b[2J\x1b[H";

}  // namespace ansi

// An escape code held as a value, so that tables of them can be constexpr.
class ColourCode {
 public:
  constexpr void append(std::string_view text) {
    for (const char c : text) bytes_[size_++] = c;
  }
  constexpr void appendNumber(int n) {
    if (n >= 10) appendNumber(n / 10);
    bytes_[size_++] = static_cast<char>('0' + n % 10);
  }
  constexpr std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, 12> bytes_{};
  std::size_t size_ = 0;
};

// The code that sets a PC foreground on a PC background (0 to 7): bold for a
// bright foreground, every other attribute reset for a dark one.
constexpr ColourCode pcColourCode(int foreground, int background) {
  ColourCode code;
  code.append(foreground >= pcDarkGrey ? "\x1b[1;" : "\x1b[0;");
  code.appendNumber(ansi::foreground(ansiColourOf(foreground)));
  code.append(";");
  code.appendNumber(ansi::background(ansiColourOf(background)));
  code.append("m");
  return code;
}

}  // namespace nox
