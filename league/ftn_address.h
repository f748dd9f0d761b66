#pragma once
// FTN addresses (zone:net/node, or zone:net/node.point) and where a
// BinkleyTerm-style outbound keeps a node's mail: the flow file that lists
// the files to send and the busy flag a mailer holds while it works on it.
#include <compare>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nox {

struct FtnAddress {
  int zone = 0;
  int net = 0;
  int node = 0;
  int point = 0;

  auto operator<=>(const FtnAddress&) const = default;
};

// "2:250/1" or "2:250/1.3"; an "@domain" after it is ignored. Zone and net
// 1..32767, node and point 0..32767; anything else is no address.
std::optional<FtnAddress> parseFtnAddress(std::string_view text);
// "2:250/1", with ".3" only for a point.
std::string ftnAddressText(const FtnAddress& address);

// The outbound that holds mail for address: base itself for the mailer's own
// zone, base.ZZZ (three hex digits) for any other.
std::filesystem::path outboundFor(const std::filesystem::path& base, int ownZone,
                                  const FtnAddress& address);
// NNNNnnnn (net and node in hex) for a node; NNNNnnnn.pnt/0000PPPP for a
// point. The flow file and the busy flag add their extensions to it.
std::filesystem::path nodeStem(const std::filesystem::path& outbound, const FtnAddress& address);
std::filesystem::path flowFile(const std::filesystem::path& outbound, const FtnAddress& address);
std::filesystem::path busyFlag(const std::filesystem::path& outbound, const FtnAddress& address);

}  // namespace nox
