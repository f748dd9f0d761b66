#pragma once
// Fixed screens as tables: each fragment is sent in its colour, and a
// fragment that ends its line is followed by sendLine.
#include <span>
#include <string_view>

#include "terminal/output.h"

namespace nox {

struct Fragment {
  Colour colour;
  std::string_view text;
  bool endsLine = true;
};

inline void drawFragments(Terminal& t, std::span<const Fragment> fragments) {
  for (const Fragment& f : fragments) {
    send(t, f.colour, f.text);
    if (f.endsLine) sendLine(t);
  }
}

}  // namespace nox
