#pragma once
// The 80x25 PC text screen as a plain value: cells of (code page 437 byte,
// attribute), a text window of rows 1..n, a cursor. Rows and columns count
// from 1. The terminal view only reads it; tests compare its rows as text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/colours.h"

namespace nox {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;  // background << 4 | foreground
};

class TextScreen {
 public:
  TextScreen();

  // Writes at the cursor in the current colour. Text wraps after column 80;
  // a wrap or line end below the window's last row scrolls the window only.
  // Byte 29 moves the cursor one column left, 13 and 10 end the line (CR LF
  // counts once), 7 is silent; every other byte is drawn as its glyph.
  // Writing column 80 leaves the wrap pending: a line end right after it
  // moves down one row only.
  void write(std::string_view bytes);
  void newLine();

  void setColour(int foreground, int background);  // 0-15 on 0-7
  void setAttribute(std::uint8_t attr);
  std::uint8_t attribute() const { return attr_; }

  void setWindow(int lastRow);  // rows 1..lastRow; the cursor moves to row 1, column 1
  int windowBottom() const { return bottom_; }
  void clearWindow();  // blanks in the current colour, cursor to the window's top left

  void moveCursor(int row, int col);
  // Where writing goes on, a pending wrap included, to put back after drawing
  // elsewhere on the screen.
  struct CursorPlace {
    int row = 1;
    int col = 1;
    bool wrapPending = false;
  };
  CursorPlace cursorPlace() const { return {row_, col_, wrapPending_}; }
  void restoreCursorPlace(const CursorPlace& place);
  void showCursor(bool visible);
  bool cursorVisible() const { return cursorVisible_; }
  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }

  const Cell& cell(int row, int col) const;
  // Sets one cell as it stands, for a screen that mirrors another; the
  // cursor and the current colour stay. Outside the screen nothing happens.
  void setCell(int row, int col, Cell cell);
  std::uint8_t charAt(int row, int col) const { return cell(row, col).ch; }
  std::uint8_t attributeAt(int row, int col) const { return cell(row, col).attr; }
  std::string rowText(int row) const;         // 80 bytes
  std::string rowTextTrimmed(int row) const;  // trailing blanks dropped

  // Grows on every change, so a view can tell when to redraw.
  std::uint64_t version() const { return version_; }

 private:
  void put(std::uint8_t ch);
  void cursorLeft();
  void lineFeed();
  void scrollWindow();
  void blankRow(int row);

  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells_{};
  std::uint8_t attr_ = 0x07;
  int bottom_ = kScreenRows;
  int row_ = 1;
  int col_ = 1;
  bool wrapPending_ = false;  // column 80 written: the next glyph starts a new row
  bool lastWasCr_ = false;    // a line feed right after a carriage return adds nothing
  bool cursorVisible_ = true;
  std::uint64_t version_ = 0;
};

}  // namespace nox
