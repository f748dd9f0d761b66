#pragma once
// The league table: every player of every board, ranked, and last month's
// league champion. It is a packet of the table kind; league.dat in the door
// directory holds the last one (the hub's own, or the one a member took).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "league/packet.h"

namespace nox {

inline constexpr const char* kLeagueTableName = "league.dat";

// The board's rows give way to those of its newest standings, named as the
// roster names the board.
void replaceBoardRows(Packet& table, const FtnAddress& board, const std::string& boardName,
                      const Packet& standings);
// When month is not the table's: the leader becomes the champion of the
// table's month, the rows go and the table plays month. Returns whether it
// closed.
bool closeMonth(Packet& table, const std::string& month);
// Highest score first; equal scores keep their order.
void rankLeague(Packet& table);

// league.dat read as a table; nothing when there is none yet. A damaged one
// throws LeagueError.
std::optional<Packet> readLeagueTable(const std::filesystem::path& doorDirectory);

// The table as --league prints it.
std::vector<std::string> leagueTableText(const Packet& table);

}  // namespace nox
