#pragma once
// League packets: a text format of the league's own, CR LF lines, versioned
// by its first line, signed by its last. A board's standings go to the hub;
// the hub's league table goes back to every member. The signature covers
// every byte before the line that holds it.
//
//   noxman league 1
//   kind standings                       (or: kind table)
//   from 2:250/1
//   league Friday Night League
//   board The Batcave BBS
//   month 03-2026
//   sequence 17
//   champion "JOKER","03-01-2026"," 5000"     standings: the board's last champion
//   player "ROBIN","03-15-2026"," 1250"       standings: name, last played, score
//   signature <base64>
//
// In a table every row names its board first: champion "2:250/1","The
// Batcave BBS","JOKER","02-2026"," 9000" (the month it was won), player
// "2:250/1","The Batcave BBS","ROBIN","03-15-2026"," 1250".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "league/ftn_address.h"

namespace nox {

class LeagueKey;

enum class PacketKind { standings, table };

struct LeagueRow {
  FtnAddress board;       // in a table
  std::string boardName;  // in a table
  std::string name;
  std::string date;  // MM-DD-YYYY; for a table's champion the month, MM-YYYY
  std::int32_t score = 0;

  bool operator==(const LeagueRow&) const = default;
};

struct Packet {
  PacketKind kind = PacketKind::standings;
  FtnAddress from;
  std::string league;
  std::string board;
  std::string month;  // MM-YYYY
  std::uint64_t sequence = 0;
  std::optional<LeagueRow> champion;
  std::vector<LeagueRow> rows;

  bool operator==(const Packet&) const = default;
};

// What a packet of each kind may hold at most; a larger one is refused
// before it is read.
struct PacketLimits {
  std::size_t bytes;
  std::size_t rows;
};
inline constexpr PacketLimits kStandingsLimits{64 * 1024, 50};
inline constexpr PacketLimits kTableLimits{64 * 1024 * 1024, 500'000};
inline constexpr std::size_t kLongestLine = 1024;
PacketLimits limitsOf(PacketKind kind);

// The signed text as lines without their CR LF, the signature line last.
std::vector<std::string> signedPacketLines(const Packet& packet, const LeagueKey& key);
// The unsigned text as lines (the hub's own copy of its table).
std::vector<std::string> packetBodyLines(const Packet& packet);

// The bytes the signature covers and the signature's text.
struct SignedParts {
  std::string_view body;
  std::string_view signature;
};
std::optional<SignedParts> splitSignature(std::string_view bytes);

// The sender the body claims, read before anything is trusted.
std::optional<FtnAddress> claimedSender(std::string_view body);

// The body read strictly: every line as the format says, in its order, no
// more rows than the limits allow. Empty with problem set otherwise.
std::optional<Packet> parsePacketBody(std::string_view body, PacketKind kind, std::string& problem);

// "03-2026" from "03-15-2026"; empty when date is none.
std::string monthOfDate(std::string_view date);

}  // namespace nox
