#include "tests/support/terminal_screen.h"

#include <algorithm>
#include <cstdlib>

#include "base/cp437.h"

namespace nox::testing {

TerminalScreen::TerminalScreen(int rows, int cols, bool utf8)
    : rows_(rows),
      cols_(cols),
      utf8_(utf8),
      cells_(static_cast<std::size_t>(rows), std::u32string(static_cast<std::size_t>(cols), U' ')) {
}

void TerminalScreen::feed(std::string_view bytes) {
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (state_ == 1) {
      state_ = b == '[' ? 2 : (b == '(' || b == ')' || b == '#') ? 3 : 0;
      params_.clear();
      if (b == 'M' && row_ > 0) --row_;  // reverse index
      continue;
    }
    if (state_ == 3) {
      state_ = 0;
      continue;
    }
    if (state_ == 2) {
      if (b >= 0x40 && b <= 0x7E) {
        state_ = 0;
        sequence(static_cast<char>(b));
      } else {
        params_ += static_cast<char>(b);
      }
      continue;
    }
    if (b == 0x1b) {
      state_ = 1;
    } else if (b < 0x20 || b == 0x7F) {
      control(static_cast<char>(b));
    } else if (!utf8_) {
      put(cp437ToUnicode(b));
    } else if (const auto cp = reader_.push(b)) {
      put(*cp);
    }
  }
}

void TerminalScreen::put(char32_t ch) {
  if (wrapPending_) {
    wrapPending_ = false;
    col_ = 0;
    lineFeed();
  }
  cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(col_)] = ch;
  last_ = ch;
  if (col_ + 1 < cols_) {
    ++col_;
  } else {
    wrapPending_ = true;
  }
}

void TerminalScreen::lineFeed() {
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin());
  cells_.emplace_back(static_cast<std::size_t>(cols_), U' ');
}

void TerminalScreen::control(char c) {
  if (c == '\r') {
    col_ = 0;
  } else if (c == '\n') {
    lineFeed();
  } else if (c == '\b' && col_ > 0) {
    --col_;
  } else {
    return;
  }
  wrapPending_ = false;
}

int TerminalScreen::param(std::size_t i, int fallback) const {
  std::size_t start = params_.find_first_not_of("?>=");
  if (start == std::string::npos) return fallback;
  for (std::size_t n = 0; n < i; ++n) {
    start = params_.find(';', start);
    if (start == std::string::npos) return fallback;
    ++start;
  }
  const int value = std::atoi(params_.c_str() + start);
  return value > 0 ? value : fallback;
}

void TerminalScreen::eraseInLine(int mode) {
  std::u32string& line = cells_[static_cast<std::size_t>(row_)];
  const auto from = static_cast<std::size_t>(mode == 0 ? col_ : 0);
  const auto to = static_cast<std::size_t>(mode == 1 ? col_ + 1 : cols_);
  std::fill(line.begin() + static_cast<std::ptrdiff_t>(from),
            line.begin() + static_cast<std::ptrdiff_t>(to), U' ');
}

void TerminalScreen::eraseInDisplay(int mode) {
  for (int r = 0; r < rows_; ++r) {
    if ((mode == 0 && r <= row_) || (mode == 1 && r >= row_)) continue;
    std::fill(cells_[static_cast<std::size_t>(r)].begin(),
              cells_[static_cast<std::size_t>(r)].end(), U' ');
  }
  eraseInLine(mode);
}

void TerminalScreen::sequence(char final) {
  if (!params_.empty() && (params_[0] == '?' || params_[0] == '>' || params_[0] == '=')) return;
  auto clampRow = [&](int r) { return std::clamp(r, 0, rows_ - 1); };
  auto clampCol = [&](int c) { return std::clamp(c, 0, cols_ - 1); };
  const int n = param(0, 1);
  switch (final) {
    case 'H':
    case 'f':
      row_ = clampRow(param(0, 1) - 1);
      col_ = clampCol(param(1, 1) - 1);
      break;
    case 'A':
      row_ = clampRow(row_ - n);
      break;
    case 'B':
      row_ = clampRow(row_ + n);
      break;
    case 'C':
      col_ = clampCol(col_ + n);
      break;
    case 'D':
      col_ = clampCol(col_ - n);
      break;
    case 'G':
    case '`':
      col_ = clampCol(n - 1);
      break;
    case 'd':
      row_ = clampRow(n - 1);
      break;
    case 'K':
      eraseInLine(param(0, 0));
      break;
    case 'J':
      eraseInDisplay(param(0, 0));
      break;
    case 'X': {
      std::u32string& line = cells_[static_cast<std::size_t>(row_)];
      for (int c = col_; c < std::min(cols_, col_ + n); ++c)
        line[static_cast<std::size_t>(c)] = U' ';
      break;
    }
    case 'b':
      for (int i = 0; i < n; ++i) put(last_);
      return;
    case 'n':
      if (param(0, 0) == 6) {
        replies_ += "\x1b[" + std::to_string(row_ + 1) + ";" + std::to_string(col_ + 1) + "R";
      }
      return;
    default:
      return;  // colours and modes do not change the text
  }
  wrapPending_ = false;
}

std::string TerminalScreen::row(int r) const {
  std::string out;
  for (const char32_t ch : cells_[static_cast<std::size_t>(r - 1)]) appendUtf8(out, ch);
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

std::string TerminalScreen::text() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) out += row(r) + "\n";
  return out;
}

std::string TerminalScreen::takeReplies() {
  std::string got;
  got.swap(replies_);
  return got;
}

}  // namespace nox::testing
