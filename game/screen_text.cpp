#include "game/screen_text.h"

#include <cstdint>
#include <utility>

namespace nox {

namespace {

// Code points of the PC characters 176 to 223, in order.
constexpr std::array<char32_t, 48> kHighBlock = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};
constexpr char32_t kMiddleDot = 0x00B7;
constexpr std::uint8_t kMiddleDotCode = 250;

// Decodes one UTF-8 sequence at text[i]; i moves past it.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t point = lead & (0x3F >> extra);
  for (; extra > 0 && i < text.size(); --extra) {
    point = (point << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return point;
}

char pcCode(char32_t point) {
  if (point < 0x80) return static_cast<char>(point);
  if (point == kMiddleDot) return static_cast<char>(kMiddleDotCode);
  for (std::size_t k = 0; k < kHighBlock.size(); ++k) {
    if (kHighBlock[k] == point) return static_cast<char>(176 + k);
  }
  return '?';
}

}  // namespace

std::string cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) out += pcCode(nextCodePoint(utf8, i));
  return out;
}

void drawFragments(Terminal& t, const Row& row) {
  std::size_t used = 0;  // columns already filled on this line
  for (const Fragment& part : row) {
    if (part.text.empty()) continue;
    std::string text = cp437(part.text);
    if (part.column > 0 && used + 1 < static_cast<std::size_t>(part.column)) {
      text.insert(0, static_cast<std::size_t>(part.column) - 1 - used, ' ');
    }
    used += text.size();
    send(t, part.colour, text);
  }
}

void drawRow(Terminal& t, const Row& row) {
  drawFragments(t, row);
  sendLine(t);
}

void drawRows(Terminal& t, std::span<const Row> rows) {
  for (const Row& row : rows) drawRow(t, row);
}

}  // namespace nox
