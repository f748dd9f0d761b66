#pragma once
// league.cfg in the door directory: "key = value" lines. A line starting
// with '#' or ';' and an empty line say nothing. Paths are taken from the
// door directory when they are relative.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "league/ftn_address.h"
#include "league/league_key.h"

namespace nox {

inline constexpr const char* kLeagueConfigName = "league.cfg";

struct LeagueMember {
  FtnAddress address;
  PublicKey key{};
  std::string name;
};

struct LeagueConfig {
  std::string league;  // shown in the league bulletins
  std::string board;   // this board's name
  FtnAddress address;  // this board
  FtnAddress hub;      // equal to address on the hub
  std::filesystem::path outbound;
  std::filesystem::path inbound;
  std::filesystem::path insecureInbound;  // empty when not named
  std::filesystem::path colourBulletin;
  std::filesystem::path monoBulletin;
  std::vector<LeagueMember> members;  // the hub's roster
  PublicKey hubKey{};                 // a member's

  bool isHub() const { return address == hub; }
  const LeagueMember* member(const FtnAddress& wanted) const;
};

// One line of the file as read, for --check.
struct LeagueSetting {
  int line = 0;
  std::string key;
  std::string value;
  std::string problem;  // empty when the line is good
};

struct LeagueSetup {
  LeagueConfig config;
  std::vector<LeagueSetting> settings;
  std::vector<std::string> problems;  // every problem, the lines' own among them
  bool usable() const { return problems.empty(); }
};

// Reads doorDirectory/league.cfg; boardFallback is the name when the file
// names none (Nox.cfg's first line). A file that cannot be read throws
// DoorFailure; what it says is judged, never thrown.
LeagueSetup readLeagueSetup(const std::filesystem::path& doorDirectory,
                            const std::string& boardFallback);
// The configuration, or LeagueError naming the first problem.
LeagueConfig usableConfig(const LeagueSetup& setup);

bool leagueConfigured(const std::filesystem::path& doorDirectory);

}  // namespace nox
