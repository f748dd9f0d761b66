#pragma once
// A league file that is there but wrong (league.cfg, league.key, a packet's
// sender): the sysop reads text, there is no error number to give.
#include <string>

namespace nox {

struct LeagueError {
  std::string text;
};

}  // namespace nox
