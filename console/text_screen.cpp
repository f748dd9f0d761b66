#include "console/text_screen.h"

#include <algorithm>

namespace nox {

namespace {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCursorLeft = 29;

// Reads outside the screen get a blank rather than undefined memory.
const Cell kOffScreen{};

int clampRow(int row) {
  return std::clamp(row, 1, kScreenRows);
}
int clampCol(int col) {
  return std::clamp(col, 1, kScreenCols);
}

}  // namespace

TextScreen::TextScreen() = default;

void TextScreen::write(std::string_view bytes) {
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    // CR LF is one line end, as the door writes it; either byte alone is one too.
    const bool pairedLineFeed = b == kLineFeed && lastWasCr_;
    lastWasCr_ = b == kCarriageReturn;
    if (pairedLineFeed || b == kBell) continue;
    if (b == kCarriageReturn || b == kLineFeed) {
      newLine();
      lastWasCr_ = b == kCarriageReturn;
    } else if (b == kCursorLeft) {
      cursorLeft();
    } else {
      put(b);
    }
  }
  ++version_;
}

void TextScreen::newLine() {
  // A pending wrap already stands for the move to the next row's start.
  wrapPending_ = false;
  lastWasCr_ = false;
  col_ = 1;
  lineFeed();
  ++version_;
}

void TextScreen::setColour(int foreground, int background) {
  setAttribute(static_cast<std::uint8_t>(((background & 0x07) << 4) | (foreground & 0x0F)));
}

void TextScreen::setAttribute(std::uint8_t attr) {
  attr_ = attr;
  ++version_;
}

void TextScreen::setWindow(int lastRow) {
  bottom_ = clampRow(lastRow);
  moveCursor(1, 1);
}

void TextScreen::clearWindow() {
  for (int r = 1; r <= bottom_; ++r) blankRow(r);
  moveCursor(1, 1);
}

void TextScreen::moveCursor(int row, int col) {
  row_ = clampRow(row);
  col_ = clampCol(col);
  wrapPending_ = false;
  lastWasCr_ = false;
  ++version_;
}

void TextScreen::restoreCursorPlace(const CursorPlace& place) {
  moveCursor(place.row, place.col);
  wrapPending_ = place.wrapPending;
}

void TextScreen::showCursor(bool visible) {
  cursorVisible_ = visible;
  ++version_;
}

const Cell& TextScreen::cell(int row, int col) const {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return kOffScreen;
  return cells_[row - 1][col - 1];
}

void TextScreen::setCell(int row, int col, Cell cell) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  cells_[row - 1][col - 1] = cell;
  ++version_;
}

std::string TextScreen::rowText(int row) const {
  std::string text(kScreenCols, ' ');
  for (int c = 1; c <= kScreenCols; ++c) text[c - 1] = static_cast<char>(cell(row, c).ch);
  return text;
}

std::string TextScreen::rowTextTrimmed(int row) const {
  std::string text = rowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void TextScreen::put(std::uint8_t ch) {
  if (wrapPending_) {
    wrapPending_ = false;
    col_ = 1;
    lineFeed();
  }
  cells_[row_ - 1][col_ - 1] = Cell{ch, attr_};
  if (col_ == kScreenCols) {
    wrapPending_ = true;
  } else {
    ++col_;
  }
}

void TextScreen::cursorLeft() {
  // A pending wrap stands for the start of the next row, so one left from it
  // is column 80 itself: a backspace there erases the 80th character.
  if (wrapPending_) {
    wrapPending_ = false;
    return;
  }
  if (col_ > 1) --col_;
}

void TextScreen::lineFeed() {
  if (row_ == bottom_) {
    scrollWindow();
  } else if (row_ < kScreenRows) {
    // Below the window (a status row) the cursor still moves down, but nothing scrolls.
    ++row_;
  }
}

void TextScreen::scrollWindow() {
  for (int r = 1; r < bottom_; ++r) cells_[r - 1] = cells_[r];
  blankRow(bottom_);
}

void TextScreen::blankRow(int row) {
  cells_[row - 1].fill(Cell{' ', attr_});
}

}  // namespace nox
