#pragma once
// The league's two bulletins, drawn as the board's own are (the same box,
// widths and colours), with the league's name as their title, its last
// champion on top and each of the ten best players' board beside the name.
#include <filesystem>
#include <string>
#include <vector>

#include "league/packet.h"

namespace nox {

std::vector<std::string> leagueColourBulletin(const Packet& table);
std::vector<std::string> leagueMonoBulletin(const Packet& table);
void writeLeagueBulletins(const Packet& table, const std::filesystem::path& colourPath,
                          const std::filesystem::path& monoPath);

}  // namespace nox
