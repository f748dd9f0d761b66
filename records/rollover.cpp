#include "records/rollover.h"

#include <string>

#include "base/text_rules.h"

namespace nox {
namespace {

long long datePart(std::string_view date, std::size_t from, std::size_t length) {
  if (date.size() <= from) return 0;
  return roundHalfEven(leadingNumber(date.substr(from, length)));
}

}  // namespace

// The year counts as well as the month: a visit in March of the next year
// starts a new competition instead of carrying last year's players on.
bool championshipDue(std::string_view crownedOn, std::string_view today) {
  return datePart(crownedOn, 0, 2) != datePart(today, 0, 2) ||
         datePart(crownedOn, 6, 4) != datePart(today, 6, 4);
}

PlayerEntry crownedChampion(const PlayerTable& table, std::string_view today) {
  const PlayerEntry& leader = table.slot(2);
  return {leader.name, std::string(today), leader.score};
}

}  // namespace nox
