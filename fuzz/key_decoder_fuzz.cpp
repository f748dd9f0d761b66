// The console's key decoder: bytes in pairs of (milliseconds since the last
// byte, byte). Every key is one byte or byte 0 and a scan code, and once the
// lone-ESC time has passed nothing stays unfinished.
#include <cstdint>

#include "console/key_decoder.h"
#include "fuzz/fuzz_support.h"

namespace {

void takeAll(nox::KeyDecoder& decoder) {
  for (std::string key = decoder.takeKey(); !key.empty(); key = decoder.takeKey()) {
    NOX_FUZZ_CHECK(key.size() == 1 || (key.size() == 2 && key[0] == '\0'));
  }
  (void)decoder.takeSysopEvent();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nox::KeyDecoder decoder;
  std::int64_t now = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    now += data[i];
    if (decoder.deadlineMs() >= 0 && now >= decoder.deadlineMs()) decoder.expire(now);
    decoder.push(data[i + 1], now);
    takeAll(decoder);
  }
  now += nox::KeyDecoder::kLoneEscapeMs + 1;
  decoder.expire(now);
  takeAll(decoder);
  NOX_FUZZ_CHECK(decoder.deadlineMs() < 0);
  return 0;
}
