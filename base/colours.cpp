#include "base/colours.h"

#include <array>

namespace nox {

AnsiColour ansiColourOf(int pcColour) {
  static constexpr std::array<AnsiColour, 8> kHues = {
      AnsiColour::black, AnsiColour::blue,    AnsiColour::green,  AnsiColour::cyan,
      AnsiColour::red,   AnsiColour::magenta, AnsiColour::yellow, AnsiColour::white,
  };
  return kHues[static_cast<std::size_t>(pcColour & 7)];
}

namespace ansi {

std::string sgr(std::initializer_list<int> parameters) {
  std::string code = "\x1b[";
  const char* separator = "";
  for (const int p : parameters) {
    code.append(separator).append(std::to_string(p));
    separator = ";";
  }
  return code + "m";
}

std::string cursorRight(int count) {
  return "\x1b[" + std::to_string(count) + "C";
}

}  // namespace ansi

std::string pcColourCode(int foreground, int background) {
  return ansi::sgr({foreground >= pcDarkGrey ? ansi::bold : ansi::reset,
                    ansi::foreground(ansiColourOf(foreground)),
                    ansi::background(ansiColourOf(background))});
}

}  // namespace nox
