#include "records/reserved_row.h"

#include <utility>

namespace nox {
namespace {

bool sameEntry(const PlayerEntry& a, const PlayerEntry& b) {
  return a.name == b.name && a.lastPlayed == b.lastPlayed && a.score == b.score;
}

}  // namespace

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

bool removeRow(PlayerTable& table, const PlayerEntry& row) {
  int found = 0;
  for (int s = 2; s <= table.lastSlot; ++s) {
    if (sameEntry(table.slot(s), row)) found = s;
  }
  if (found == 0) return false;
  for (int s = found; s < table.lastSlot; ++s) table.slot(s) = std::move(table.slot(s + 1));
  table.slot(table.lastSlot) = PlayerEntry{};
  --table.lastSlot;
  table.tableFull = false;
  return true;
}

}  // namespace nox
