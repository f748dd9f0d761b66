#include "session/screen_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/cp437.h"

namespace nox {

namespace {

bool plainAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The row's fragments, each brought to its column; a plain last fragment
// goes out with the line end when there is one. A text in ASCII or already
// in code page bytes is sent as it stands; only other UTF-8 is converted.
void drawPieces(Session& s, const Row& row, bool endsLine) {
  std::size_t used = 0;  // columns already filled on this line
  std::size_t last = row.size();
  while (last > 0 && row[last - 1].text.empty()) --last;
  for (std::size_t i = 0; i < last; ++i) {
    const Fragment& part = row[i];
    if (part.text.empty()) continue;
    std::string converted;
    std::string_view text = part.text;
    if (!part.pcBytes && !plainAscii(text)) text = converted = cp437(text);
    const auto column = static_cast<std::size_t>(std::max(part.column, 0));
    const std::size_t blanks = used + 1 < column ? column - 1 - used : 0;
    used += blanks + text.size();
    if (endsLine && i + 1 == last && part.colour == Colour::plain) {
      sendLineAfterBlanks(s, blanks, text);
      return;
    }
    sendAfterBlanks(s, part.colour, blanks, text);
  }
  if (endsLine) sendLine(s);
}

}  // namespace

std::string cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<std::uint8_t> code = unicodeToCp437(drawing_made::nextCodePoint(utf8, i));
    out += code ? static_cast<char>(*code) : '?';
  }
  return out;
}

void drawFragments(Session& s, const Row& row) {
  drawPieces(s, row, false);
}

void drawRow(Session& s, const Row& row) {
  drawPieces(s, row, true);
}

void drawRows(Session& s, const DrawingView& drawing) {
  for (const Piece& piece : drawing.pieces) {
    const std::string_view text = drawing.text.substr(piece.at, piece.size);
    switch (piece.end) {
      case PieceEnd::none:
        send(s, piece.colour, text);
        break;
      case PieceEnd::withText:
        sendLineIn(s, Colour::plain, text);
        break;
      case PieceEnd::alone:
        sendLine(s);
        break;
    }
  }
}

}  // namespace nox
