#include "door/watch_protocol.h"

#include <array>

#include "console/text_screen.h"

namespace nox {
namespace {

constexpr std::size_t kHeader = 3;
constexpr std::size_t kCells = static_cast<std::size_t>(kScreenRows) * kScreenCols;
constexpr std::size_t kFrameSize = kCells * 2 + 4;

constexpr std::array kKinds = {WatchKind::screen, WatchKind::ended, WatchKind::refused,
                               WatchKind::key, WatchKind::recall};

bool knownKind(char byte) {
  for (const WatchKind kind : kKinds) {
    if (static_cast<char>(kind) == byte) return true;
  }
  return false;
}

std::size_t bodyLength(const std::string& bytes, std::size_t at) {
  return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<unsigned char>(bytes[at + 2]);
}

}  // namespace

std::string watchMessage(WatchKind kind, std::string_view body) {
  if (body.size() > kMostWatchBody) body = body.substr(0, kMostWatchBody);
  std::string message;
  message.reserve(kHeader + body.size());
  message += static_cast<char>(kind);
  message += static_cast<char>(body.size() >> 8);
  message += static_cast<char>(body.size() & 0xFF);
  message += body;
  return message;
}

void WatchReader::push(std::string_view bytes) {
  if (broken_) return;
  // What was handed out goes before more comes, so the buffer stays as
  // small as one message and a piece.
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

std::optional<WatchMessage> WatchReader::next() {
  if (broken_ || buffer_.size() - start_ < kHeader) return std::nullopt;
  if (!knownKind(buffer_[start_])) {
    broken_ = true;
    return std::nullopt;
  }
  const std::size_t length = bodyLength(buffer_, start_);
  if (length > kMostWatchBody) {
    broken_ = true;
    return std::nullopt;
  }
  if (buffer_.size() - start_ < kHeader + length) return std::nullopt;
  WatchMessage message{static_cast<WatchKind>(buffer_[start_]),
                       buffer_.substr(start_ + kHeader, length)};
  start_ += kHeader + length;
  return message;
}

std::string screenFrame(const TextScreen& screen) {
  std::string frame;
  frame.reserve(kFrameSize);
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) {
      const Cell& cell = screen.cell(r, c);
      frame += static_cast<char>(cell.ch);
      frame += static_cast<char>(cell.attr);
    }
  }
  frame += static_cast<char>(screen.windowBottom());
  frame += static_cast<char>(screen.cursorRow());
  frame += static_cast<char>(screen.cursorCol());
  frame += static_cast<char>(screen.cursorVisible() ? 1 : 0);
  return frame;
}

bool loadScreenFrame(std::string_view body, TextScreen& screen) {
  if (body.size() != kFrameSize) return false;
  const auto byteAt = [&](std::size_t at) { return static_cast<std::uint8_t>(body[at]); };
  const std::size_t tail = kCells * 2;
  const int bottom = byteAt(tail), row = byteAt(tail + 1), col = byteAt(tail + 2);
  const bool inRange = bottom >= 1 && bottom <= kScreenRows && row >= 1 && row <= kScreenRows &&
                       col >= 1 && col <= kScreenCols && byteAt(tail + 3) <= 1;
  if (!inRange) return false;
  std::size_t at = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c, at += 2) {
      screen.setCell(r, c, Cell{byteAt(at), byteAt(at + 1)});
    }
  }
  screen.setWindow(bottom);
  screen.moveCursor(row, col);
  screen.showCursor(byteAt(tail + 3) == 1);
  return true;
}

bool isConsoleKey(std::string_view body) {
  if (body.size() == 1) return body[0] != '\0';
  return body.size() == 2 && body[0] == '\0' && body[1] != '\0';
}

}  // namespace nox
