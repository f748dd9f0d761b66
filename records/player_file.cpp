#include "records/player_file.h"

#include <algorithm>

#include "platform/door_failure.h"
#include "platform/fields.h"
#include "platform/text_file.h"
#include "platform/text_rules.h"

namespace nox {
namespace {

// Dates and score texts reach other callers' screens too; bytes that would
// break the format or a terminal are dropped. A score text that needed it is
// rewritten from its value.
PlayerEntry cleanEntry(PlayerEntry raw) {
  PlayerEntry entry;
  entry.name = makeNameSafe(raw.name);
  entry.lastPlayed = makeNameSafe(raw.lastPlayed);
  const bool scoreClean = makeNameSafe(raw.scoreText) == trimBlanks(raw.scoreText);
  entry.scoreText = scoreClean ? std::move(raw.scoreText) : numberText(scoreValue(raw.scoreText));
  return entry;
}

}  // namespace

std::vector<PlayerEntry> parsePlayerRecords(std::string_view text, int maxRecords) {
  RecordFieldReader reader(text);
  std::vector<PlayerEntry> records;
  // The champion record is read even when the file holds nothing else.
  while (static_cast<int>(records.size()) < maxRecords && (records.empty() || reader.moreData())) {
    PlayerEntry entry;
    if (!reader.next(entry.name) || !reader.next(entry.lastPlayed) ||
        !reader.next(entry.scoreText)) {
      throw DoorFailure{kInputPastEnd};
    }
    records.push_back(std::move(entry));
  }
  return records;
}

PlayerTable readPlayerTable() {
  const std::vector<PlayerEntry> records =
      parsePlayerRecords(readAll(kPlayerFileName), kPlayerSlots);
  PlayerTable table;
  int filled = 0;
  for (const PlayerEntry& raw : records) table.slot(++filled) = cleanEntry(raw);
  table.lastSlot = filled;
  table.tableFull = table.lastSlot == kPlayerSlots;
  return table;
}

std::string recordLine(const PlayerEntry& entry) {
  std::string line;
  line.reserve(entry.name.size() + entry.lastPlayed.size() + entry.scoreText.size() + 8);
  line += '"';
  line += entry.name;
  line += "\",\"";
  line += entry.lastPlayed;
  line += "\",\"";
  line += entry.scoreText;
  line += '"';
  return line;
}

std::vector<std::string> playerFileLines(const PlayerTable& table) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(table.lastSlot));
  for (int s = 1; s <= table.lastSlot; ++s) lines.push_back(recordLine(table.slot(s)));
  return lines;
}

bool sameCaller(std::string_view rowName, std::string_view userName) {
  if (rowName.empty()) return false;
  return upperCase(rowName) == upperCase(makeNameSafe(userName));
}

long long scoreValue(std::string_view scoreText) {
  // Far outside the 32-bit score, yet never near overflow.
  constexpr long long kCeiling = 1'000'000'000'000'000;
  std::size_t i = 0;
  while (i < scoreText.size() && scoreText[i] == ' ') ++i;
  bool negative = false;
  if (i < scoreText.size() && (scoreText[i] == '+' || scoreText[i] == '-')) {
    negative = scoreText[i++] == '-';
  }
  long long value = 0;
  for (; i < scoreText.size() && scoreText[i] >= '0' && scoreText[i] <= '9'; ++i) {
    value = std::min(kCeiling, value * 10 + (scoreText[i] - '0'));
  }
  return negative ? -value : value;
}

}  // namespace nox
