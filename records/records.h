#pragma once
// The player table, the playing user, and the reports built from them.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/terminal.h"

namespace nox {

struct PlayerEntry {
  std::string name;
  std::string lastPlayed;
  std::string scoreText;
};

inline constexpr int kPlayerSlots = 51;  // slot 1 the champion, 2..51 players

struct PlayerTable {
  std::array<PlayerEntry, kPlayerSlots + 1> rows{};  // index 0 unused: slots count from 1
  int lastSlot = 1;
  bool tableFull = false;

  PlayerEntry& slot(int n) { return rows.at(n); }
  const PlayerEntry& slot(int n) const { return rows.at(n); }
};

struct CurrentPlayer {
  std::string name;
  std::string previousDate;
  std::int32_t score = 0;
  int slot = 0;
};

// The row admission wrote at once for a new caller, so that no other node
// could take it, and nox.dat as it stood before and after; kept until the
// visit saves or gives the row back.
struct ReservedRow {
  PlayerEntry row;
  std::string fileBefore;
  std::string fileWritten;
};

// Terminal plus the records of the visit.
struct Records : Terminal {
  using Terminal::Terminal;
  PlayerTable table;
  CurrentPlayer player;
  // saveRecords wrote nox.dat at least once in this run.
  bool scoreSaved = false;
  // When a wait for the lock first found the caller gone (-1: never). The
  // grace after it is one for the whole run, however many waits follow.
  std::int64_t callerGoneAtMs = -1;
  // Where lines for the sysop go (the door's own log); nowhere when empty.
  std::function<void(const std::string&)> tellSysop;
  std::optional<ReservedRow> reservedRow;
};

void loadPlayerFile(Records& r);
void admitPlayer(Records& r);
// "U" or "u": any number of visits a day.
bool playsWithoutLimit(std::string_view playLimit);
// The once-a-day screen, then the visit ends with exitOncePerDay.
[[noreturn]] void refuseOncePerDay(Records& r);

enum class RowRelease {
  nothingReserved,
  restored,  // nox.dat is again byte for byte what it was before the visit
  removed,   // other nodes had written since: the row alone was taken out
  leftAlone  // the row was changed or gone: another node saved or removed it
};
// For a visit that ends without a save: the row admission reserved is taken
// out again under the lock. Failures throw DoorFailure.
RowRelease releaseReservedRow(Records& r);
void monthRollover(Records& r);
// Saves the table and, unless the door was started with LOCAL, writes both
// bulletins from it under the same hold of the lock.
void saveRecords(Records& r);
void rankPlayers(PlayerTable& table);
void showScoreBoard(Records& r);
// The board as plain lines (title, rule, column heading, one row a player),
// after ranking the table as showScoreBoard does.
std::vector<std::string> scoreBoardText(PlayerTable& table);
void writeBulletins(Records& r);
// Both bulletins of the table, in its order, to the two paths.
void writeBulletinFiles(const PlayerTable& table, const std::string& colourPath,
                        const std::string& monoPath);
// Shows and logs the failure, then ends the visit with exitFailure.
[[noreturn]] void errorTrap(Records& r, int errorNumber);
inline constexpr const char* kErrorLogName = "nox.Err";
// The lines errorTrap shows for a failure, without line ends.
std::vector<std::string> errorTrapTexts(int errorNumber);
// The line errorTrap appends to "nox.Err"; the date starts in column 29.
std::string errorLogLine(int errorNumber, std::string_view date, std::string_view time);

// A score text as a dollar amount for display.
std::string formatMoney(std::string_view scoreText);

}  // namespace nox
