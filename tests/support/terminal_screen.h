#pragma once
// A small terminal emulator for end-to-end tests: the bytes a door (or
// curses) writes, drawn into rows of characters, so a test reads what a
// person would see. It knows text, CR, LF, BS, cursor moves and erasing, and
// answers the cursor-position question; colours are ignored.
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace nox::testing {

class TerminalScreen {
 public:
  // utf8: the bytes are UTF-8; otherwise each byte is a code page 437 glyph.
  TerminalScreen(int rows, int cols, bool utf8);

  void feed(std::string_view bytes);
  // Row r (1-based) in UTF-8, trailing blanks dropped.
  std::string row(int r) const;
  // Every row, joined with '\n'.
  std::string text() const;
  int cursorRow() const { return row_ + 1; }
  int cursorCol() const { return col_ + 1; }
  // What the terminal would have sent back since the last call (ESC [ 6 n).
  std::string takeReplies();

 private:
  void put(char32_t ch);
  void lineFeed();
  void control(char c);
  void sequence(char final);
  int param(std::size_t i, int fallback) const;
  void eraseInLine(int mode);
  void eraseInDisplay(int mode);

  int rows_, cols_;
  bool utf8_;
  std::vector<std::u32string> cells_;
  int row_ = 0, col_ = 0;
  bool wrapPending_ = false;
  char32_t last_ = U' ';
  int state_ = 0;  // 0 text, 1 after ESC, 2 in ESC [, 3 ESC and one more byte
  std::string params_;
  Utf8Reader reader_;
  std::string replies_;
};

}  // namespace nox::testing
