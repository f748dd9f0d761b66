#pragma once
// The monthly championship: the month of the competition is the month of
// the champion row's date, the day of the last crowning.
#include <string_view>

#include "records/player_table.h"

namespace nox {

// A new competition is due when today's month or year differs from the
// crowning's (an empty or non-numeric date counts as month 0).
bool championshipDue(std::string_view crownedOn, std::string_view today);

// Last month's leader (slot 2, as every save leaves the table ranked) as the
// champion crowned today; an empty row when nobody played.
PlayerEntry crownedChampion(const PlayerTable& table, std::string_view today);

}  // namespace nox
