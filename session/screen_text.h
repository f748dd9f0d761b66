#pragma once
// Screens as data: a row is the coloured fragments of one line, drawn by one
// routine. Picture texts are written in UTF-8 so the tables look like the
// screen; the code page 437 bytes the door sends are made of a fixed
// screen's rows once, at compile time (drawing()), and of a row made as the
// door runs when it is drawn.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/cp437.h"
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
// the form of a prompt. For rows made as the door runs (names, numbers).
void drawFragments(Session& s, const Row& row);
// drawFragments, then the line end.
void drawRow(Session& s, const Row& row);

// A fixed screen's rows made, by the compiler, into the code page 437 bytes
// they send (the blanks before each fragment's column included) and the
// pieces that send them, so a draw converts and builds nothing. It holds no
// address, so it stands in the program's read-only pages, which every door
// running shares. Made by drawing() below.
enum class PieceEnd : std::uint8_t {
  none,      // the text in its colour
  withText,  // plain text that goes out with the line end
  alone,     // the line end after what came before
};
struct Piece {
  Colour colour = Colour::plain;
  PieceEnd end = PieceEnd::none;
  std::uint16_t at = 0;  // where its bytes stand in the drawing's text
  std::uint16_t size = 0;
};

template <std::size_t Bytes, std::size_t Pieces>
struct Drawing {
  std::array<char, Bytes> text{};
  std::array<Piece, Pieces> pieces{};
  std::size_t rows = 0;
};

// A drawing as the screens pass it on.
struct DrawingView {
  template <std::size_t Bytes, std::size_t Pieces>
  constexpr DrawingView(const Drawing<Bytes, Pieces>& d)  // NOLINT(google-explicit-constructor)
      : text(d.text.data(), Bytes), pieces(d.pieces), rows(d.rows) {}
  std::string_view text;
  std::span<const Piece> pieces;
  std::size_t rows;
};

// Every row of the drawing, each with its line end.
void drawRows(Session& s, const DrawingView& drawing);

namespace drawing_made {

// Decodes one UTF-8 sequence at text[i]; i moves past it.
constexpr char32_t nextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t point = lead & (0x3F >> extra);
  for (; extra > 0 && i < text.size(); --extra) {
    point = (point << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return point;
}

// A fragment's bytes: as they are, or each character as its PC byte. A
// character the PC cannot show stops the build.
template <typename Put>
constexpr void pcBytesOf(const Fragment& part, Put put) {
  for (std::size_t i = 0; i < part.text.size();) {
    if (part.pcBytes) {
      put(part.text[i++]);
      continue;
    }
    const std::optional<std::uint8_t> code = unicodeToCp437(nextCodePoint(part.text, i));
    if (!code) throw "a fixed text holds a character the PC cannot show";
    put(static_cast<char>(*code));
  }
}

// The rows as drawRow sends them: each fragment brought to its column, a
// plain last fragment going out with the line end.
template <typename Rows, typename Emit>
constexpr void walk(const Rows& rows, Emit emit) {
  for (const Row& row : rows) {
    std::size_t used = 0;  // columns already filled on this line
    std::size_t last = row.size();
    while (last > 0 && row[last - 1].text.empty()) --last;
    bool ended = false;
    for (std::size_t i = 0; i < last && !ended; ++i) {
      const Fragment& part = row[i];
      if (part.text.empty()) continue;
      const auto column = static_cast<std::size_t>(part.column > 0 ? part.column : 0);
      const std::size_t blanks = used + 1 < column ? column - 1 - used : 0;
      std::size_t size = 0;
      pcBytesOf(part, [&](char) { ++size; });
      used += blanks + size;
      ended = i + 1 == last && part.colour == Colour::plain;
      emit(&part, blanks, ended ? PieceEnd::withText : PieceEnd::none);
    }
    if (!ended) emit(nullptr, 0, PieceEnd::alone);
  }
}

struct Sizes {
  std::size_t bytes = 0;
  std::size_t pieces = 0;
};

template <typename Rows>
constexpr Sizes sizesOf(const Rows& rows) {
  Sizes sizes;
  walk(rows, [&](const Fragment* part, std::size_t blanks, PieceEnd) {
    ++sizes.pieces;
    sizes.bytes += blanks;
    if (part != nullptr) pcBytesOf(*part, [&](char) { ++sizes.bytes; });
  });
  return sizes;
}

}  // namespace drawing_made

// The drawing of the rows that make() returns; make is a lambda without
// captures, so the rows exist only while the compiler works.
template <typename Make>
consteval auto drawing(Make make) {
  constexpr drawing_made::Sizes sizes = drawing_made::sizesOf(Make{}());
  static_assert(sizes.bytes < 65536, "a drawing's pieces count their bytes in 16 bits");
  Drawing<sizes.bytes, sizes.pieces> d;
  const auto rows = make();
  d.rows = rows.size();
  std::size_t at = 0;
  std::size_t n = 0;
  drawing_made::walk(rows, [&](const Fragment* part, std::size_t blanks, PieceEnd end) {
    Piece& piece = d.pieces[n++];
    piece.colour = part != nullptr ? part->colour : Colour::plain;
    piece.end = end;
    piece.at = static_cast<std::uint16_t>(at);
    for (std::size_t b = 0; b < blanks; ++b) d.text[at++] = ' ';
    if (part != nullptr) drawing_made::pcBytesOf(*part, [&](char c) { d.text[at++] = c; });
    piece.size = static_cast<std::uint16_t>(at - piece.at);
  });
  return d;
}

}  // namespace nox
