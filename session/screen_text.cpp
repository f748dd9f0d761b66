#include "session/screen_text.h"

#include <cstdint>
#include <optional>

#include "base/cp437.h"

namespace nox {

namespace {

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
  std::optional<std::uint8_t> code = unicodeToCp437(point);
  return code ? static_cast<char>(*code) : '?';
}

// The row's fragments, each brought to its column; a plain last fragment
// goes out with the line end when there is one.
void drawPieces(Session& s, const Row& row, bool endsLine) {
  std::size_t used = 0;  // columns already filled on this line
  std::size_t last = row.size();
  while (last > 0 && row[last - 1].text.empty()) --last;
  for (std::size_t i = 0; i < last; ++i) {
    const Fragment& part = row[i];
    if (part.text.empty()) continue;
    std::string text = part.pcBytes ? std::string(part.text) : cp437(part.text);
    if (part.column > 0 && used + 1 < static_cast<std::size_t>(part.column)) {
      text.insert(0, static_cast<std::size_t>(part.column) - 1 - used, ' ');
    }
    used += text.size();
    if (endsLine && i + 1 == last && part.colour == Colour::plain) {
      sendLineIn(s, Colour::plain, text);
      return;
    }
    send(s, part.colour, text);
  }
  if (endsLine) sendLine(s);
}

}  // namespace

std::string cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) out += pcCode(nextCodePoint(utf8, i));
  return out;
}

void drawFragments(Session& s, const Row& row) {
  drawPieces(s, row, false);
}

void drawRow(Session& s, const Row& row) {
  drawPieces(s, row, true);
}

void drawRows(Session& s, std::span<const Row> rows) {
  for (const Row& row : rows) drawRow(s, row);
}

}  // namespace nox
