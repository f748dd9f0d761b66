// A league packet as a hostile board may send it. Whatever the bytes, the
// reader ends; what it takes reads back to the very bytes that were signed.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "league/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nox;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto parts = splitSignature(bytes);
  const std::string_view body = parts ? parts->body : bytes;
  (void)claimedSender(body);
  for (const PacketKind kind : {PacketKind::standings, PacketKind::table}) {
    std::string problem;
    const auto packet = parsePacketBody(body, kind, problem);
    NOX_FUZZ_CHECK(packet.has_value() == problem.empty());
    if (!packet) continue;
    NOX_FUZZ_CHECK(packet->rows.size() <= limitsOf(kind).rows);
    std::string again;
    for (const std::string& line : packetBodyLines(*packet)) again += line + "\r\n";
    NOX_FUZZ_CHECK(again == body);
  }
  return 0;
}
