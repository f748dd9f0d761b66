#pragma once
// UTF-8 as terminals send and draw it.
#include <cstdint>
#include <optional>
#include <string>

namespace nox {

void appendUtf8(std::string& out, char32_t codePoint);

// Decodes a stream one byte at a time, so a character split between two
// reads still arrives whole.
class Utf8Reader {
 public:
  // The character this byte completes: an ASCII byte at once (dropping any
  // unfinished sequence), the last byte of a sequence otherwise. A stray
  // continuation byte, an overlong form, a surrogate and a byte no UTF-8 text
  // holds give nothing.
  std::optional<char32_t> push(std::uint8_t byte);
  // True while a sequence has begun and not ended.
  bool pending() const { return missing_ > 0; }
  void reset() { missing_ = 0; }

 private:
  char32_t codePoint_ = 0;
  int missing_ = 0;       // continuation bytes still to come
  char32_t minimum_ = 0;  // below this the sequence was overlong
};

}  // namespace nox
