#include "league/ftn_address.h"

#include <charconv>
#include <cstdio>

namespace nox {
namespace {

constexpr int kLargest = 32767;

// A whole number from..kLargest standing alone in text.
std::optional<int> part(std::string_view text, int from) {
  int value = 0;
  if (text.empty() || text.size() > 5) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < from || value > kLargest) return std::nullopt;
  return value;
}

std::string hex(int value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, static_cast<unsigned>(value));
  return text;
}

}  // namespace

std::optional<FtnAddress> parseFtnAddress(std::string_view text) {
  text = text.substr(0, text.find('@'));
  const std::size_t colon = text.find(':');
  const std::size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) {
    return std::nullopt;
  }
  std::string_view nodeText = text.substr(slash + 1);
  std::string_view pointText = "0";
  if (const std::size_t dot = nodeText.find('.'); dot != std::string_view::npos) {
    pointText = nodeText.substr(dot + 1);
    nodeText = nodeText.substr(0, dot);
  }
  const auto zone = part(text.substr(0, colon), 1);
  const auto net = part(text.substr(colon + 1, slash - colon - 1), 1);
  const auto node = part(nodeText, 0);
  const auto point = part(pointText, 0);
  if (!zone || !net || !node || !point) return std::nullopt;
  return FtnAddress{*zone, *net, *node, *point};
}

std::string ftnAddressText(const FtnAddress& a) {
  std::string text =
      std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  if (a.point != 0) text += "." + std::to_string(a.point);
  return text;
}

std::filesystem::path outboundFor(const std::filesystem::path& base, int ownZone,
                                  const FtnAddress& address) {
  if (address.zone == ownZone) return base;
  std::filesystem::path other = base;
  other += "." + hex(address.zone, 3);
  return other;
}

std::filesystem::path nodeStem(const std::filesystem::path& outbound, const FtnAddress& a) {
  const std::string node = hex(a.net, 4) + hex(a.node, 4);
  if (a.point == 0) return outbound / node;
  return outbound / (node + ".pnt") / hex(a.point, 8);
}

std::filesystem::path flowFile(const std::filesystem::path& outbound, const FtnAddress& a) {
  std::filesystem::path path = nodeStem(outbound, a);
  path += ".flo";
  return path;
}

std::filesystem::path busyFlag(const std::filesystem::path& outbound, const FtnAddress& a) {
  std::filesystem::path path = nodeStem(outbound, a);
  path += ".bsy";
  return path;
}

}  // namespace nox
