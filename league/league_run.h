#pragma once
// What the league commands do, each under the league lock: a member sends
// its standings; the hub tosses what its members sent and sends the table
// back; a member tosses the table. Each returns what happened for the door
// to print and log; file and device failures throw DoorFailure, a league
// file that is wrong throws LeagueError.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/file_lock.h"
#include "league/league_config.h"
#include "league/packet.h"

namespace nox {

inline constexpr const char* kRejectsFolder = "league.rejects";
inline constexpr const char* kPacketEnding = ".nxl";

// Where the league files stand, and the one wait that every wait of the
// command shares: the league lock, nox.dat's lock, each node's busy flag.
struct LeagueRun {
  const LeagueConfig& config;
  std::filesystem::path doorDirectory;  // absolute, so flow files name whole paths
  std::string today;                    // MM-DD-YYYY
  LockWait wait;

  Clock& clock() const { return wait.clock; }
};

struct LeagueEvent {
  std::string file;  // the packet's file name; empty for the table itself
  std::string text;
};

struct SendReport {
  bool locked = false;  // the lock was had; false: nothing was done
  bool queued = false;  // false: the mailer held the hub's busy flag too long
  std::uint64_t sequence = 0;
  std::size_t players = 0;
  int replaced = 0;
  std::filesystem::path file;
};

// A member: the standings readStandings returns (the month, the champion
// and the players) signed and put into the outbound for the hub.
SendReport sendStandings(const LeagueRun& run, const std::function<Packet()>& readStandings);

struct TossReport {
  bool locked = false;
  int taken = 0;
  int rejected = 0;
  bool tableWritten = false;
  std::vector<LeagueEvent> events;
};

// The hub. ownStandings, when it returns one, is the hub's own board.
TossReport tossAtHub(const LeagueRun& run,
                     const std::function<std::optional<Packet>()>& ownStandings);
// A member.
TossReport tossAtMember(const LeagueRun& run);

// Whether a name in an inbound is a league packet's: NAME.nxl, or the
// NAME.nxl.N a mailer makes of a second one of the same name.
bool isPacketName(const std::string& name);

// The part of a packet's file name that names a board: "2-250-1".
std::string packetFileStem(const FtnAddress& board);

}  // namespace nox
