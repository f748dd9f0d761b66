#pragma once
// The player file "nox.dat" as text: its record format, the score's text,
// and a read that keeps what it can of a damaged file. The only place where
// a score is a text. Reads here take no lock: the caller holds it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/player_table.h"

namespace nox {

inline constexpr const char* kPlayerFileName = "nox.dat";

// One record as the file's three fields hold it.
struct PlayerRecord {
  std::string name;
  std::string lastPlayed;
  std::string scoreText;
};

// The records of a player file text, three fields each, read by position; at
// most maxRecords are taken and the rest of the text is ignored. No record at
// all, or a text that ends inside a record, throws DoorFailure{kInputPastEnd}.
std::vector<PlayerRecord> parsePlayerRecords(std::string_view text, int maxRecords);

// The numeric value of a score text: blanks, an optional sign and digits;
// anything else, a decimal point included, ends the number.
long long scoreValue(std::string_view scoreText);
// A score text as the table holds it: none for an empty or blank text, else
// its value held to the 32-bit range.
std::optional<std::int32_t> scoreOfText(std::string_view scoreText);
// The Number text of a score (" 1000", "-250"); empty for none. Every score
// the door itself writes reads back to the same bytes.
std::string scoreText(std::optional<std::int32_t> score);

// What a read of a player file found.
struct PlayerFileRead {
  PlayerTable table;
  // Empty when the file read as it stands. Otherwise it did not (a save cut
  // short in the middle of its write, NUL bytes a crash left, a row cut off):
  // every line holding one whole record was kept, and this says what was left
  // out, for the sysop.
  std::string repair;
  // A row whose score holds no number at all, which counts as 0: "row 3
  // ("BOB"): the score "abc" is no number", one each.
  std::vector<std::string> scoresNotNumbers;
};

// The file at path as a table: the first record is the champion row, the
// next 50 the players; names are made safe. Missing file 53; 62 when not
// even the champion's line is whole, its number and what is wrong with it
// in the failure, with the file's path.
PlayerFileRead readPlayerFile(const std::string& path);
// The same from the file's bytes; the failure names no path.
PlayerFileRead readPlayerText(std::string_view bytes);

// One row as the file holds it: three quoted fields and commas.
std::string recordLine(const PlayerEntry& entry);
// The champion row and slots 2 to lastSlot, one line each.
std::vector<std::string> playerFileLines(const PlayerTable& table);

// The load's name rule: equal when both are upper-cased; an empty name never
// matches, so a caller without a name can never claim an empty row.
bool sameCaller(std::string_view rowName, std::string_view userName);

}  // namespace nox
