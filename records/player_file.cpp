#include "records/player_file.h"

#include <utility>

#include "base/door_failure.h"
#include "base/text_rules.h"
#include "files/text_file.h"
#include "records/player_file_text.h"
#include "records/rollover.h"
#include "records/saving.h"

namespace nox {

PlayerFile::PlayerFile(const std::filesystem::path& directory, Clock& clock, VisitWatch watch)
    : path_((directory / kPlayerFileName).string()), clock_(clock), watch_(std::move(watch)) {}

void PlayerFile::tell(const std::string& line) const {
  if (watch_.tellSysop) watch_.tellSysop(line);
}

std::int64_t PlayerFile::giveUpAtMs() {
  if (callerGoneAtMs_ < 0 && watch_.callerGone && watch_.callerGone()) {
    callerGoneAtMs_ = clock_.monotonicMs();
  }
  return callerGoneAtMs_ < 0 ? kWaitOn : callerGoneAtMs_ + kLockGraceMs;
}

FileLock PlayerFile::lock(LockUse use) {
  const LockWait wait{clock_, [this] { return giveUpAtMs(); }, kLongLockWaitMs,
                      [this](const std::string& line) { tell(line); }};
  FileLock lock(path_, use, wait);
  if (!lock.held()) {
    throw DoorFailure(kDeviceTimeout, wholePath(path_), "wait for the lock",
                      "held by " + lockHolders(path_) + " " + std::to_string(kLockGraceMs / 1000) +
                          " s after the caller hung up; score not saved");
  }
  return lock;
}

PlayerTable PlayerFile::readUnder(LockUse held) {
  PlayerFileRead read = readPlayerFile(path_);
  if (read.repair.empty()) return std::move(read.table);
  if (held == LockUse::write) {
    replaceFile(path_, playerFileLines(read.table));
    tell(wholePath(path_) + " repaired and written back: " + read.repair);
  } else {
    tell(wholePath(path_) + " read after a repair: " + read.repair);
  }
  return std::move(read.table);
}

LoadedTable PlayerFile::load(std::string_view userName) {
  const FileLock lock = this->lock(LockUse::read);
  LoadedTable loaded{readUnder(LockUse::read), {}};
  loaded.player = findCaller(loaded.table, userName, clock_.dateText());
  return loaded;
}

// A caller who entered on another node today meets the once-a-day rule here,
// since the file is read again under the lock. The month is looked at under
// the same hold: another node may have crowned the champion since this
// visit loaded the file, and it must not happen twice, or this month's
// first players are lost.
AdmissionResult PlayerFile::enter(std::string_view userName) {
  const FileLock lock = this->lock(LockUse::write);
  const std::string today = clock_.dateText();
  AdmissionResult entered{Admission::admitted, readUnder(LockUse::write), {}};
  PlayerTable& table = entered.table;
  CurrentPlayer& player = entered.player;
  // The file as a visit that saves nothing leaves it: as it stands now
  // (repaired if the read had to repair it), or with the new month begun.
  std::optional<std::string> before;
  if (championshipDue(table.slot(1).lastPlayed, today)) {
    before = recordLine(crownedChampion(table, today)) + "\r\n";
    table = readPlayerText(*before).table;
  }
  // The new month is written even when no row goes in with it.
  const auto writeNewMonth = [&] {
    if (before) replaceFile(path_, playerFileLines(table));
  };
  player = findCaller(table, userName, today);
  if (!player.name.empty()) {
    writeNewMonth();
    return entered;
  }
  if (table.tableFull || table.lastSlot >= kPlayerSlots) {
    writeNewMonth();
    entered.admission = Admission::noRoom;
    return entered;
  }
  entered.admission = Admission::created;
  player.name = makeNameSafe(userName);
  player.score = kStartingScore;
  // A caller without a usable name plays as a guest: a row with an empty
  // name would be taken for an empty slot and never found again.
  if (player.name.empty()) {
    writeNewMonth();
    return entered;
  }
  player.slot = ++table.lastSlot;
  table.slot(player.slot) = {player.name, today, kStartingScore};
  if (!before) before = readAll(path_);
  replaceFile(path_, playerFileLines(table));
  reserved_ = ReservedRow{table.slot(player.slot), std::move(*before), readAll(path_)};
  return entered;
}

AdmissionResult PlayerFile::admit(std::string_view userName, PlayLimit limit) {
  AdmissionResult entered = enter(userName);
  if (entered.admission != Admission::admitted) return entered;
  return admitKnownCaller({std::move(entered.table), std::move(entered.player)}, limit,
                          clock_.dateText());
}

PlayerTable PlayerFile::save(std::string_view userName, const CurrentPlayer& player,
                             const std::optional<BulletinPaths>& bulletins) {
  const std::string today = clock_.dateText();
  // Other nodes save too: the file is read again under the lock and only this
  // visit's own row is applied to it, so their players keep their scores.
  const FileLock lock = this->lock(LockUse::write);
  PlayerTable table = tableAfterVisit(readUnder(LockUse::write), userName, player, today);
  replaceFile(path_, playerFileLines(table));
  saved_ = true;
  for (int s = 2; s <= table.lastSlot && !player.name.empty(); ++s) {
    if (table.slot(s).name == player.name) rowSaved_ = true;
  }
  reserved_.reset();
  // Under the same hold, from the same table: a node that saved or a player
  // removed meanwhile is never undone by an older table.
  if (bulletins) writeBulletinFiles(table, *bulletins);
  return table;
}

RowRelease PlayerFile::releaseReservedRow() {
  if (!reserved_) return RowRelease::nothingReserved;
  const ReservedRow reserved = std::move(*reserved_);
  reserved_.reset();
  const FileLock lock = this->lock(LockUse::write);
  if (readAll(path_) == reserved.fileWritten) {
    if (const auto lines = crLfLines(reserved.fileBefore)) {
      replaceFile(path_, *lines);
      return RowRelease::restored;
    }
  }
  // Other nodes have saved since; their rows stay as they wrote them.
  PlayerTable table = readUnder(LockUse::write);
  if (!removeRow(table, reserved.row)) return RowRelease::leftAlone;
  replaceFile(path_, playerFileLines(table));
  return RowRelease::removed;
}

}  // namespace nox
