#pragma once
// The player file "nox.dat" of one door directory, as a visit uses it. Other
// nodes share the file: every read holds its lock shared, so none sees a
// write in progress, and every write holds it alone, re-reading the file
// first and applying only this visit's own change. It draws nothing: each
// operation returns what it found, and the screens that tell it are the
// game's. Failures throw DoorFailure.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "files/config_lines.h"
#include "files/file_lock.h"
#include "records/admission.h"
#include "records/bulletins.h"
#include "records/player_table.h"
#include "records/reserved_row.h"

namespace nox {

// A visit waits for the lock as long as its caller is on the line; after a
// hang-up, SIGHUP or SIGTERM only kLockGraceMs more (a BBS sends SIGKILL 5 s
// after SIGTERM, and the save and the closing text must fit before it). A
// wait past kLongLockWaitMs is told to the sysop, naming the holder.
inline constexpr int kLockGraceMs = 2000;
inline constexpr int kLongLockWaitMs = 3000;

// What the visit around the file tells it.
struct VisitWatch {
  // Whether the caller has gone (hung up, or the door was told to stop);
  // asked during every wait for the lock. Empty: never.
  std::function<bool()> callerGone;
  // Lines for the sysop (the door's own log); nowhere when empty.
  std::function<void(const std::string&)> tellSysop;
};

class PlayerFile {
 public:
  // directory is the door directory; every file of the door's own is named
  // from it. An empty path is the directory the door runs in, and the names
  // stay bare in what the sysop reads ("nox.dat").
  PlayerFile(const std::filesystem::path& directory, Clock& clock, VisitWatch watch = {});

  // The path of nox.dat.
  const std::string& path() const { return path_; }

  // The table, with the caller found in it.
  LoadedTable load(std::string_view userName);

  // The rules, on the file read again under the lock. The first visit of a
  // new month (unless another node began it first) crowns the leader and
  // drops every player. A new caller's row is written at once, with the new
  // month in the same write, so the last free row goes to one caller only;
  // it is reserved until save or releaseReservedRow.
  AdmissionResult admit(std::string_view userName, PlayLimit limit);

  // Writes the visit's row into the file as it stands now, ranked, and,
  // when bulletins are given, both bulletins from the same table under the
  // same hold of the lock. Returns the table saved.
  PlayerTable save(std::string_view userName, const CurrentPlayer& player,
                   const std::optional<BulletinPaths>& bulletins);

  // For a visit that ends without a save: the row admission reserved is
  // taken out again under the lock.
  RowRelease releaseReservedRow();

  // The row admission reserved and no save has taken up yet.
  const std::optional<ReservedRow>& reservedRow() const { return reserved_; }
  // save wrote nox.dat at least once.
  bool saved() const { return saved_; }
  // A save wrote the visit's own row: a caller who left before admission,
  // or found no room, has none, however often the file was written.
  bool rowSaved() const { return rowSaved_; }

 private:
  FileLock lock(LockUse use);
  std::int64_t giveUpAtMs();
  void tell(const std::string& line) const;
  // The file read while the lock is held for held. A file that had to be
  // repaired to be read is told to the sysop and, under a write lock,
  // written back repaired at once, so that it is told once.
  PlayerTable readUnder(LockUse held);
  // Re-reads under the write lock; a new caller's row is written at once.
  AdmissionResult enter(std::string_view userName);

  std::string path_;
  Clock& clock_;
  VisitWatch watch_;
  // When a wait for the lock first found the caller gone (-1: never). The
  // grace after it is one for the whole run, however many waits follow.
  std::int64_t callerGoneAtMs_ = -1;
  std::optional<ReservedRow> reserved_;
  bool saved_ = false;
  bool rowSaved_ = false;
};

}  // namespace nox
