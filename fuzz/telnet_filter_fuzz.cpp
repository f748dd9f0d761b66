// The telnet filter: what comes out never exceeds what went in and does not
// depend on how the stream was cut into pushes; escaped data comes back whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "line/telnet_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using nox::TelnetFilter;
  const std::string whole(nox::fuzz::textOf(data, size));

  TelnetFilter once;
  std::string atOnce;
  once.push(whole, atOnce);
  NOX_FUZZ_CHECK(atOnce.size() <= whole.size());

  FuzzedDataProvider cuts(data, size);
  TelnetFilter pieces;
  std::string inPieces;
  for (std::size_t at = 0; at < whole.size();) {
    const std::size_t length = cuts.ConsumeIntegralInRange<std::size_t>(1, whole.size() - at);
    pieces.push(std::string_view(whole).substr(at, length), inPieces);
    at += length;
  }
  NOX_FUZZ_CHECK(inPieces == atOnce);

  std::string escaped;
  TelnetFilter::escape(whole, escaped);
  TelnetFilter back;
  std::string restored;
  back.push(escaped, restored);
  NOX_FUZZ_CHECK(restored == whole);
  return 0;
}
