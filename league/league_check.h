#pragma once
// The league's part of "noxman --check": league.cfg key by key, the
// directories it names, the key file, the roster and what the league last
// kept. Nothing is written.
#include <filesystem>
#include <string>
#include <vector>

namespace nox {

enum class FindingLevel { ok, warn, fail };

struct LeagueFinding {
  FindingLevel level;
  std::string text;
};

std::vector<LeagueFinding> leagueFindings(const std::filesystem::path& doorDirectory,
                                          const std::string& boardFallback);

}  // namespace nox
