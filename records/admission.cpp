#include <algorithm>
#include <limits>

#include "platform/text_file.h"
#include "platform/text_rules.h"
#include "records/player_file.h"
#include "records/player_file_lock.h"
#include "records/records.h"
#include "terminal/output.h"
#include "terminal/screen_text.h"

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

bool playsWithoutLimit(std::string_view playLimit) {
  return playLimit == "U" || playLimit == "u";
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
  replaceFile(kPlayerFileName, playerFileLines(r.table));
  return Entry::created;
}

}  // namespace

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
    drawRows(r, kOncePerDayScreen);
    endVisit(r, exitOncePerDay);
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
