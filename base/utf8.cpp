#include "base/utf8.h"

namespace nox {

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::optional<char32_t> Utf8Reader::push(std::uint8_t byte) {
  if ((byte & 0xC0) == 0x80) {
    if (missing_ == 0) return std::nullopt;
    codePoint_ = (codePoint_ << 6) | (byte & 0x3Fu);
    if (--missing_ > 0) return std::nullopt;
    const bool surrogate = codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF;
    if (codePoint_ < minimum_ || surrogate || codePoint_ > 0x10FFFF) return std::nullopt;
    return codePoint_;
  }
  missing_ = 0;
  if (byte < 0x80) return byte;
  if (byte >= 0xC2 && byte <= 0xDF) {
    missing_ = 1, minimum_ = 0x80, codePoint_ = byte & 0x1Fu;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    missing_ = 2, minimum_ = 0x800, codePoint_ = byte & 0x0Fu;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    missing_ = 3, minimum_ = 0x10000, codePoint_ = byte & 0x07u;
  }
  return std::nullopt;
}

}  // namespace nox
