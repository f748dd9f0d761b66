#include "records/admission.h"

#include "records/player_file_text.h"

namespace nox {

CurrentPlayer findCaller(PlayerTable& table, std::string_view userName, const std::string& today) {
  CurrentPlayer player;
  for (int s = 2; s <= table.lastSlot; ++s) {
    PlayerEntry& row = table.slot(s);
    if (!sameCaller(row.name, userName)) continue;
    player.name = row.name;
    player.previousDate = row.lastPlayed;
    row.lastPlayed = today;
    player.score = row.score.value_or(0);
    player.slot = s;
  }
  return player;
}

AdmissionResult admitKnownCaller(LoadedTable found, PlayLimit limit, std::string_view today) {
  AdmissionResult result{Admission::admitted, std::move(found.table), std::move(found.player)};
  if (limit != PlayLimit::unlimited && today == result.player.previousDate) {
    result.admission = Admission::oncePerDay;
  } else if (result.player.score <= 0) {
    result.admission = Admission::beatenLastTime;
    result.table.slot(result.player.slot).score = kStartingScore;
    result.player.score = kStartingScore;
  }
  return result;
}

}  // namespace nox
