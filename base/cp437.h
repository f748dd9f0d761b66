#pragma once
// Code page 437, the PC's character set, against Unicode: the glyph the PC
// showed for each byte (0 to 31 and 127 included: 1 is ☺, 127 is ⌂), and
// the byte for a typed character. Both work at compile time too, so fixed
// texts can be turned into their bytes once, by the compiler.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace nox {

namespace cp437_tables {

// Bytes 0-31 and 127 as the PC drew them; 32-126 are ASCII.
inline constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
inline constexpr char32_t kHouse = 0x2302;  // byte 127

inline constexpr std::array<char32_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

using Entry = std::pair<char32_t, std::uint8_t>;

// Every glyph outside ASCII with its byte, sorted by code point for lookup.
inline constexpr std::array<Entry, 160> kByCodePoint = [] {
  std::array<Entry, 160> entries{};
  std::size_t n = 0;
  for (std::size_t b = 1; b < kLowGlyphs.size(); ++b)
    entries[n++] = {kLowGlyphs[b], static_cast<std::uint8_t>(b)};
  entries[n++] = {kHouse, 127};
  for (std::size_t b = 0; b < kHighGlyphs.size(); ++b)
    entries[n++] = {kHighGlyphs[b], static_cast<std::uint8_t>(128 + b)};
  std::sort(entries.begin(), entries.end());
  return n == entries.size() ? entries : throw "every glyph has its entry";
}();

}  // namespace cp437_tables

// The glyph of a screen byte. Byte 0 shows as a blank.
constexpr char32_t cp437ToUnicode(std::uint8_t byte) {
  using namespace cp437_tables;
  if (byte < kLowGlyphs.size()) return kLowGlyphs[byte];
  if (byte == 127) return kHouse;
  if (byte < 128) return byte;
  return kHighGlyphs[byte - 128u];
}

// The byte whose glyph is the code point. Code points below 128 are their own
// byte (ASCII and its control codes). Nothing when code page 437 lacks the glyph.
constexpr std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint) {
  using namespace cp437_tables;
  if (codePoint < 128) return static_cast<std::uint8_t>(codePoint);
  const auto it = std::lower_bound(kByCodePoint.begin(), kByCodePoint.end(), Entry{codePoint, 0});
  if (it == kByCodePoint.end() || it->first != codePoint) return std::nullopt;
  return it->second;
}

}  // namespace nox
