#pragma once
// The player file "nox.dat": its record format and a plain read of it, shared
// by the load, the rollover and the save (which re-read it under the lock).
#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"

namespace nox {

inline constexpr const char* kPlayerFileName = "nox.dat";

// The records of a player file text, three fields each, read by position; at
// most maxRecords are taken and the rest of the text is ignored. No record at
// all, or a text that ends inside a record, throws DoorFailure{kInputPastEnd}.
std::vector<PlayerEntry> parsePlayerRecords(std::string_view text, int maxRecords);

// What a read of "nox.dat" found.
struct PlayerFileRead {
  PlayerTable table;
  // Empty when the file read as it stands. Otherwise it did not (a save cut
  // short in the middle of its write, NUL bytes a crash left, a row cut off):
  // every line holding one whole record was kept, and this says what was left
  // out, for the sysop.
  std::string repair;
};

// "nox.dat" as a table: the first record is the champion row, the next 50 the
// players; names are made safe. Missing file 53; 62 when not even the
// champion's line is whole. The caller holds the lock.
PlayerFileRead readPlayerFile();

// One record as the file holds it: three quoted fields and commas.
std::string recordLine(const PlayerEntry& entry);
// The champion row and slots 2 to lastSlot, one line each.
std::vector<std::string> playerFileLines(const PlayerTable& table);

// The load's name rule: equal when both are upper-cased; an empty name never
// matches, so a caller without a name can never claim an empty row.
bool sameCaller(std::string_view rowName, std::string_view userName);

// The numeric value of a score text: blanks, an optional sign and digits;
// anything else, a decimal point included, ends the number.
long long scoreValue(std::string_view scoreText);

}  // namespace nox
