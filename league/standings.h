#pragma once
// The one place the league meets the player file: nox.dat as the door keeps
// it turned into a board's standings.
#include <filesystem>
#include <string>

#include "files/file_lock.h"
#include "league/packet.h"
#include "records/player_table.h"

namespace nox {

// The month (the competition's, from the champion row's date; today's when
// it has none), the champion and every player with a score.
Packet standingsOf(const PlayerTable& table, const std::string& today);

// The same of nox.dat in doorDirectory, read under the lock every reader of
// the player file shares, so a save in progress is never seen half done.
// A lock that stays with a writer until wait gives up throws DoorFailure
// kDeviceTimeout naming the holder; a missing file throws as a read does.
Packet standingsOfPlayerFile(const std::filesystem::path& doorDirectory, const std::string& today,
                             const LockWait& wait);

}  // namespace nox
