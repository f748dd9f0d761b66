#pragma once
// Screens as data: a row is the coloured fragments of one line, drawn by one
// routine. Picture texts are written in UTF-8 so the tables look like the
// screen; drawing turns them into the code page 437 bytes the door sends.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "session/output.h"

namespace nox {

struct Fragment {
  Colour colour = Colour::plain;
  std::string_view text;
  int column = 0;        // when above 0, blanks first bring the fragment to this column
  bool pcBytes = false;  // already code page 437 (a name from a file), not UTF-8
};

inline constexpr std::size_t kMaxFragments = 12;
using Row = std::array<Fragment, kMaxFragments>;

// A row from its fragments; more than kMaxFragments fails at compile time.
constexpr Row line(std::initializer_list<Fragment> parts) {
  Row row{};
  std::size_t i = 0;
  for (const Fragment& part : parts) row[i++] = part;
  return row;
}

constexpr Fragment at(int column, Fragment f) {
  f.column = column;
  return f;
}

// A text the door holds as code page bytes, drawn as it is.
constexpr Fragment pcBytes(Fragment f) {
  f.pcBytes = true;
  return f;
}

namespace paint {
// A fragment of text in one colour: paint::red("text").
template <Colour C>
struct Paint {
  constexpr Fragment operator()(std::string_view s) const { return {C, s}; }
};
// Plain text has no colour of its own: it goes in the colour before it.
inline constexpr Paint<Colour::plain> plain;
inline constexpr Paint<Colour::green> green;
inline constexpr Paint<Colour::cyan> cyan;
inline constexpr Paint<Colour::red> red;
inline constexpr Paint<Colour::yellow> yellow;
inline constexpr Paint<Colour::white> white;
}  // namespace paint

// UTF-8 to code page 437: every character the PC can show becomes its byte,
// anything else becomes '?'.
std::string cp437(std::string_view utf8);

// The row's fragments in their colours (empty ones send nothing), no line end:
// the form of a prompt.
void drawFragments(Session& s, const Row& row);
// drawFragments, then the line end.
void drawRow(Session& s, const Row& row);
void drawRows(Session& s, std::span<const Row> rows);

}  // namespace nox
