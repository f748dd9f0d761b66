#pragma once
// What the league remembers between runs, in league.state in the door
// directory (replaced whole, never half-written), and the lock every league
// command holds while it reads and changes it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "files/file_lock.h"
#include "league/ftn_address.h"

namespace nox {

inline constexpr const char* kLeagueStateName = "league.state";

struct LeagueState {
  std::uint64_t sent = 0;                           // the last sequence this board sent
  std::uint64_t tableTaken = 0;                     // a member: the last table's sequence
  std::string tableMonth;                           // a member: its month
  std::map<FtnAddress, std::uint64_t> taken;        // the hub: each member's last sequence
  std::map<FtnAddress, std::uint64_t> tableQueued;  // the hub: the last table queued for each
};

// A missing file is a fresh state; a damaged one throws LeagueError.
LeagueState readLeagueState(const std::filesystem::path& doorDirectory);
void writeLeagueState(const std::filesystem::path& doorDirectory, const LeagueState& state);

// The next sequence to send: above every one sent before, and above the
// clock's own count (date and time as digits), so a lost league.state still
// never makes the hub take a packet for a replay.
std::uint64_t nextSequence(const LeagueState& state, Clock& clock);

// Held on league.cfg with flock, so that nodes and the sysop's commands take
// turns with league.state and the outbound. nox.dat keeps its own lock (on
// the door directory): a league command takes it, shared, only while it
// holds this one, and nothing takes them the other way round.
class LeagueLock {
 public:
  // Waits as wait says; held() tells whether it got the lock. A file that
  // cannot be opened throws DoorFailure.
  LeagueLock(const std::filesystem::path& doorDirectory, const LockWait& wait);
  ~LeagueLock();
  LeagueLock(const LeagueLock&) = delete;
  LeagueLock& operator=(const LeagueLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace nox
