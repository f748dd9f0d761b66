#pragma once
// Code page 437, the PC's character set, against Unicode: the glyph the PC
// showed for each byte (0 to 31 and 127 included: 1 is ☺, 127 is ⌂), and
// the byte for a typed character.
#include <cstdint>
#include <optional>

namespace nox {

// The glyph of a screen byte. Byte 0 shows as a blank.
char32_t cp437ToUnicode(std::uint8_t byte);

// The byte whose glyph is the code point. Code points below 128 are their own
// byte (ASCII and its control codes). Nothing when code page 437 lacks the glyph.
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

}  // namespace nox
