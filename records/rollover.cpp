#include "files/text_file.h"
#include "base/text_rules.h"
#include "records/player_file.h"
#include "records/player_file_lock.h"
#include "records/records.h"

namespace nox {
namespace {

long long datePart(std::string_view date, std::size_t from, std::size_t length) {
  if (date.size() <= from) return 0;
  return roundHalfEven(leadingNumber(date.substr(from, length)));
}

// The year counts as well as the month: a visit in March of the next year
// starts a new competition instead of carrying last year's players on.
bool championshipDue(std::string_view crownedOn, std::string_view today) {
  return datePart(crownedOn, 0, 2) != datePart(today, 0, 2) ||
         datePart(crownedOn, 6, 4) != datePart(today, 6, 4);
}

}  // namespace

void monthRollover(Records& r) {
  const std::string today = r.clock.dateText();
  if (!championshipDue(r.table.slot(1).lastPlayed, today)) return;
  {
    // Another node may have crowned the champion since this visit loaded the
    // file; it must not happen twice, or this month's first players are lost.
    const FileLock lock = lockPlayerFile(r, LockUse::write);
    const PlayerTable current = readPlayerFileUnder(r, LockUse::write);
    if (championshipDue(current.slot(1).lastPlayed, today)) {
      const PlayerEntry& leader = current.slot(2);
      replaceFile(kPlayerFileName, {recordLine({leader.name, today, leader.scoreText})});
    }
  }
  r.table = PlayerTable{};
  r.player = CurrentPlayer{};
  loadPlayerFile(r);
}

}  // namespace nox
