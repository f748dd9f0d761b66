#include "league/standings.h"

#include "base/door_failure.h"
#include "records/player_file_text.h"

namespace nox {
namespace {

std::optional<LeagueRow> rowOf(const PlayerEntry& entry) {
  if (entry.name.empty() || !entry.score) return std::nullopt;
  LeagueRow row;
  row.name = entry.name;
  row.date = monthOfDate(entry.lastPlayed).empty() ? std::string() : entry.lastPlayed;
  row.score = *entry.score;
  return row;
}

}  // namespace

Packet standingsOf(const PlayerTable& table, const std::string& today) {
  Packet p;
  p.kind = PacketKind::standings;
  p.champion = rowOf(table.slot(1));
  p.month = monthOfDate(table.slot(1).lastPlayed);
  if (p.month.empty()) p.month = monthOfDate(today);
  for (int s = 2; s <= table.lastSlot; ++s) {
    if (auto row = rowOf(table.slot(s))) p.rows.push_back(std::move(*row));
  }
  return p;
}

Packet standingsOfPlayerFile(const std::filesystem::path& doorDirectory, const std::string& today,
                             const LockWait& wait) {
  const std::string path = (doorDirectory / kPlayerFileName).string();
  const FileLock lock(path, LockUse::read, wait);
  if (!lock.held()) {
    throw DoorFailure(kDeviceTimeout, path, "wait for the lock",
                      "held by " + lockHolders(path) + " as long as the league waits");
  }
  return standingsOf(readPlayerFile(path).table, today);
}

}  // namespace nox
