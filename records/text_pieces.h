#pragma once
// The fixed screens of the records as tables: each piece is sent in its colour, and a
// piece that ends its line is followed by sendLine.
#include <span>
#include <string_view>

#include "terminal/output.h"

namespace nox {

struct TextPiece {
  Colour colour;
  std::string_view text;
  bool endsLine = true;
};

inline void drawPieces(Terminal& t, std::span<const TextPiece> pieces) {
  for (const TextPiece& f : pieces) {
    send(t, f.colour, f.text);
    if (f.endsLine) sendLine(t);
  }
}

}  // namespace nox
