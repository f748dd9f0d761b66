#include "line/charset_line.h"

#include <algorithm>
#include <cctype>

#include "base/cp437.h"
#include "base/utf8.h"

namespace nox {

std::optional<Charset> charsetFromWord(std::string_view word) {
  std::string lower(word);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "cp437") return Charset::cp437;
  if (lower == "utf8") return Charset::utf8;
  if (lower == "detect") return Charset::detect;
  return std::nullopt;
}

std::string cp437TextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto byte = static_cast<std::uint8_t>(ch);
    if (byte < 0x80) {
      out += ch;
    } else {
      appendUtf8(out, cp437ToUnicode(byte));
    }
  }
  return out;
}

namespace {

// A typed character as its code page 437 byte. A glyph that shares its byte
// with a control code (the arrows, the card suits) is a character typed,
// never that control, so it is dropped like a character the page lacks.
std::optional<std::uint8_t> typedCp437(Utf8Reader& reader, std::uint8_t byte) {
  const std::optional<char32_t> cp = reader.push(byte);
  if (!cp) return std::nullopt;
  if (*cp < 0x80) return static_cast<std::uint8_t>(*cp);
  const std::optional<std::uint8_t> b = unicodeToCp437(*cp);
  return b && *b >= 0x80 ? b : std::nullopt;
}

}  // namespace

void CharsetLine::setUtf8(bool on) {
  utf8_ = on;
  decoder_.reset();
  next_.reset();
}

void CharsetLine::serialOpen(int port, int irq, int wordLength, int parity, std::int32_t speed,
                             int flowControl) {
  decoder_.reset();
  next_.reset();
  line_.serialOpen(port, irq, wordLength, parity, speed, flowControl);
}

// Translated before the line escapes or sends anything, so its own framing
// (a telnet escape, flow control) applies to the bytes really sent.
void CharsetLine::serialSend(std::string_view text) {
  if (!utf8_) {
    line_.serialSend(text);
    return;
  }
  line_.serialSend(cp437TextToUtf8(text));
}

// Pulls from the line only until one byte is decoded, so unread input stays
// in the line's own buffer, where its flow control sees it.
int CharsetLine::serialDataWaiting() {
  if (!utf8_) return line_.serialDataWaiting();
  while (!next_ && line_.serialDataWaiting() != 0) {
    next_ = typedCp437(decoder_, static_cast<std::uint8_t>(line_.serialReadByte()));
  }
  return next_ ? 1 : 0;
}

int CharsetLine::serialReadByte() {
  if (!utf8_) return line_.serialReadByte();
  if (serialDataWaiting() == 0) return 0;
  const int byte = *next_;
  next_.reset();
  return byte;
}

void CharsetLine::serialFlushInput() {
  decoder_.reset();
  next_.reset();
  line_.serialFlushInput();
}

void CharsetLine::serialClose() {
  decoder_.reset();
  next_.reset();
  line_.serialClose();
}

}  // namespace nox
