#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "files/text_file.h"
#include "base/text_rules.h"
#include "records/player_file.h"
#include "records/player_file_lock.h"
#include "records/records.h"
#include "session/output.h"
#include "session/screen_text.h"

namespace nox {
namespace {

constexpr int kStartingScore = 1000;
constexpr std::string_view kStartingScoreText = " 1000";

constexpr Row kNoRoomScreen[] = {
    line({}),
    line({paint::cyan("                    Sorry, there is no room available in"),
          paint::cyan("this game at the time.")}),
    line({}),
    line({paint::yellow("                    Try again later...")}),
};

constexpr Row kOncePerDayScreen[] = {
    line({}),
    line({paint::white("                        You can only play this NOX door")}),
    line({paint::white("                        once a day...")}),
};

constexpr Row kBeatenLastTimeScreen[] = {
    line({}),
    line({paint::white("                    Last time on you"),
          paint::red("  got whipped by the Joker!")}),
    line({}),
    line({paint::white("                    Better luck this time!.")}),
    line({}),
    line({}),
};

std::int32_t scoreFromText(std::string_view scoreText) {
  const long long value = scoreValue(scoreText);
  return static_cast<std::int32_t>(std::clamp<long long>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Every matching row takes today's date; the last one is the caller's.
void findCaller(Records& r) {
  const std::string today = r.clock.dateText();
  for (int s = 2; s <= r.table.lastSlot; ++s) {
    PlayerEntry& row = r.table.slot(s);
    if (!sameCaller(row.name, r.state.userName)) continue;
    r.player.name = row.name;
    r.player.previousDate = row.lastPlayed;
    row.lastPlayed = today;
    r.player.score = scoreFromText(row.scoreText);
    r.player.slot = s;
  }
}

enum class Entry { known, created, noRoom };

// Other nodes admit callers too. The file is read again under the lock and a
// new caller's row is written at once, so the last free row goes to one
// caller only, and a caller who entered on another node today meets the
// once-a-day rule here.
Entry enterUnderLock(Records& r) {
  const FileLock lock = lockPlayerFile(r, LockUse::write);
  r.table = readPlayerFileUnder(r, LockUse::write);
  r.player = CurrentPlayer{};
  findCaller(r);
  if (!r.player.name.empty()) return Entry::known;
  if (r.table.tableFull || r.table.lastSlot >= kPlayerSlots) return Entry::noRoom;
  r.player.name = makeNameSafe(r.state.userName);
  r.player.score = kStartingScore;
  // A caller without a usable name plays as a guest: a row with an empty
  // name would be taken for an empty slot and never found again.
  if (r.player.name.empty()) return Entry::created;
  r.player.slot = ++r.table.lastSlot;
  r.table.slot(r.player.slot) = {r.player.name, r.clock.dateText(),
                                 std::string(kStartingScoreText)};
  // As it stands now, repaired if the read had to repair it.
  std::string before = readAll(kPlayerFileName);
  replaceFile(kPlayerFileName, playerFileLines(r.table));
  r.reservedRow =
      ReservedRow{r.table.slot(r.player.slot), std::move(before), readAll(kPlayerFileName)};
  return Entry::created;
}

bool sameEntry(const PlayerEntry& a, const PlayerEntry& b) {
  return a.name == b.name && a.lastPlayed == b.lastPlayed && a.scoreText == b.scoreText;
}

// The lines that replaceFile writes back as exactly this text, when there
// are such lines: every line of it ends with CR LF.
std::optional<std::vector<std::string>> crLfLines(std::string_view text) {
  constexpr std::string_view kEnd = "\r\n";
  if (!text.ends_with(kEnd)) return std::nullopt;
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find(kEnd, start);
    lines.emplace_back(text.substr(start, end - start));
    start = end + kEnd.size();
  }
  return lines;
}

void removeSlot(PlayerTable& table, int slot) {
  for (int s = slot; s < table.lastSlot; ++s) table.slot(s) = std::move(table.slot(s + 1));
  table.slot(table.lastSlot) = PlayerEntry{};
  --table.lastSlot;
  table.tableFull = false;
}

}  // namespace

bool playsWithoutLimit(std::string_view playLimit) {
  return playLimit == "U" || playLimit == "u";
}

void refuseOncePerDay(Records& r) {
  drawRows(r, kOncePerDayScreen);
  endVisit(r, exitOncePerDay);
}

RowRelease releaseReservedRow(Records& r) {
  if (!r.reservedRow) return RowRelease::nothingReserved;
  const ReservedRow reserved = std::move(*r.reservedRow);
  r.reservedRow.reset();
  const FileLock lock = lockPlayerFile(r, LockUse::write);
  if (readAll(kPlayerFileName) == reserved.fileWritten) {
    if (const auto lines = crLfLines(reserved.fileBefore)) {
      replaceFile(kPlayerFileName, *lines);
      return RowRelease::restored;
    }
  }
  // Other nodes have saved since; their rows stay as they wrote them.
  PlayerTable table = readPlayerFileUnder(r, LockUse::write);
  int found = 0;
  for (int s = 2; s <= table.lastSlot; ++s) {
    if (sameEntry(table.slot(s), reserved.row)) found = s;
  }
  if (found == 0) return RowRelease::leftAlone;
  removeSlot(table, found);
  replaceFile(kPlayerFileName, playerFileLines(table));
  return RowRelease::removed;
}

void loadPlayerFile(Records& r) {
  const FileLock lock = lockPlayerFile(r, LockUse::read);
  r.table = readPlayerFileUnder(r, LockUse::read);
  findCaller(r);
}

void admitPlayer(Records& r) {
  const Entry entry = enterUnderLock(r);
  if (entry == Entry::noRoom) {
    drawRows(r, kNoRoomScreen);
    endVisit(r, exitNoRoom);
  }
  if (entry == Entry::created) {
    sendLine(r);
    return;
  }
  if (!playsWithoutLimit(r.state.playLimit) && r.clock.dateText() == r.player.previousDate) {
    refuseOncePerDay(r);
  }
  if (r.player.score <= 0) {
    r.table.slot(r.player.slot).scoreText = kStartingScoreText;
    r.player.score = kStartingScore;
    clearBoth(r);
    drawRows(r, kBeatenLastTimeScreen);
    pausePrompt(r);
  }
}

}  // namespace nox
