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

#include "terminal/output.h"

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
// Plain text has no colour of its own: it must be the last fragment of its row.
constexpr Fragment plain(std::string_view s) {
  return {Colour::plain, s};
}
constexpr Fragment green(std::string_view s) {
  return {Colour::green, s};
}
constexpr Fragment cyan(std::string_view s) {
  return {Colour::cyan, s};
}
constexpr Fragment red(std::string_view s) {
  return {Colour::red, s};
}
constexpr Fragment yellow(std::string_view s) {
  return {Colour::yellow, s};
}
constexpr Fragment white(std::string_view s) {
  return {Colour::white, s};
}
}  // namespace paint

// UTF-8 to code page 437: every character the PC can show becomes its byte,
// anything else becomes '?'.
std::string cp437(std::string_view utf8);

// The row's fragments in their colours (empty ones send nothing), no line end:
// the form of a prompt.
void drawFragments(Terminal& t, const Row& row);
// drawFragments, then the line end.
void drawRow(Terminal& t, const Row& row);
void drawRows(Terminal& t, std::span<const Row> rows);

}  // namespace nox
