#pragma once
// The two bulletins the BBS shows its callers: last month's champion and the
// ten best of the month, drawn with ANSI codes and box characters in one, as
// plain text in the other. Both come from a ranked table, in its order.
#include <string>
#include <vector>

#include "records/player_table.h"

namespace nox {

// Where the configuration puts them.
struct BulletinPaths {
  std::string colour;
  std::string mono;
};

std::vector<std::string> colourBulletin(const PlayerTable& table);
std::vector<std::string> monoBulletin(const PlayerTable& table);

// Both bulletins of the table, the colour one first. A failure on the colour
// path leaves the mono bulletin unwritten.
void writeBulletinFiles(const PlayerTable& table, const BulletinPaths& paths);

}  // namespace nox
