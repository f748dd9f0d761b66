#include "records/player_file_text.h"

#include <algorithm>
#include <limits>

#include "base/door_failure.h"
#include "base/text_rules.h"
#include "files/fields.h"
#include "files/text_file.h"

namespace nox {
namespace {

// Dates reach other callers' screens too; bytes that would break the format
// or a terminal are dropped, blanks around a date too.
PlayerEntry cleanEntry(const PlayerRecord& raw) {
  return {makeNameSafe(raw.name), trimBlanks(makeNameSafe(raw.lastPlayed)),
          scoreOfText(raw.scoreText)};
}

// What keeps a line from holding one whole record and nothing else; empty
// when it holds one. A last line without its line end counts only when its
// last field was closed by its quote: a stop in the middle of a write can
// cut a row anywhere.
std::string rowProblem(std::string_view line, bool ended, PlayerRecord& entry) {
  if (line.find('\0') != std::string_view::npos) return "a NUL byte in it";
  if (std::count(line.begin(), line.end(), '"') % 2 != 0) return "a quote not closed";
  if (!ended && !trimBlanks(line).ends_with('"')) return "cut off before its line end";
  RecordFieldReader reader(line);
  std::string* const fields[] = {&entry.name, &entry.lastPlayed, &entry.scoreText};
  for (std::size_t n = 0; n < std::size(fields); ++n) {
    if (!reader.next(*fields[n])) {
      return std::to_string(n) + (n == 1 ? " field" : " fields") + ", and a row has 3";
    }
  }
  if (reader.moreData()) return "more than the 3 fields of a row";
  return {};
}

std::string lineWords(int number, std::string_view problem) {
  return "line " + std::to_string(number) + " (" + std::string(problem) + ")";
}

// What can still be read of a file the strict reading refused: every whole
// row line by line, the first line as the champion row.
std::vector<PlayerRecord> wholeRows(std::string_view text, std::string& repair) {
  constexpr std::size_t kLinesNamed = 3;
  std::vector<PlayerRecord> rows;
  std::vector<std::string> leftOut;
  int number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t stop = text.find('\n', start);
    const bool ended = stop != std::string_view::npos;
    if (!ended) stop = text.size();
    std::string_view line = text.substr(start, stop - start);
    start = stop + 1;
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (trimBlanks(line).empty()) continue;
    PlayerRecord entry;
    std::string problem = rowProblem(line, ended, entry);
    if (problem.empty() && static_cast<int>(rows.size()) >= kPlayerSlots) {
      problem = "past the " + std::to_string(kPlayerSlots) + " rows a table holds";
    }
    if (problem.empty()) {
      rows.push_back(std::move(entry));
    } else if (rows.empty()) {
      // Without the champion's line the month and its champion are unknown.
      throw DoorFailure(kInputPastEnd, {},
                        "read the champion's row, line " + std::to_string(number) + ", of",
                        problem);
    } else {
      leftOut.push_back(lineWords(number, problem));
    }
  }
  if (rows.empty()) {
    throw DoorFailure(kInputPastEnd, {}, "read the champion's row of", "the file holds no row");
  }
  repair = std::to_string(rows.size()) + " whole rows kept, " + std::to_string(leftOut.size()) +
           (leftOut.size() == 1 ? " line" : " lines") + " left out";
  for (std::size_t i = 0; i < leftOut.size() && i < kLinesNamed; ++i) {
    repair += (i == 0 ? ": " : ", ") + leftOut[i];
  }
  if (leftOut.size() > kLinesNamed) repair += ", and more";
  return rows;
}

}  // namespace

std::vector<PlayerRecord> parsePlayerRecords(std::string_view text, int maxRecords) {
  RecordFieldReader reader(text);
  std::vector<PlayerRecord> records;
  // The champion record is read even when the file holds nothing else.
  while (static_cast<int>(records.size()) < maxRecords && (records.empty() || reader.moreData())) {
    PlayerRecord entry;
    if (!reader.next(entry.name) || !reader.next(entry.lastPlayed) ||
        !reader.next(entry.scoreText)) {
      throw DoorFailure{kInputPastEnd};
    }
    records.push_back(std::move(entry));
  }
  return records;
}

PlayerFileRead readPlayerFile(const std::string& path) {
  const std::string bytes = readAll(path);
  try {
    return readPlayerText(bytes);
  } catch (DoorFailure& failure) {
    if (failure.path.empty()) failure.path = wholePath(path);
    throw;
  }
}

PlayerFileRead readPlayerText(std::string_view bytes) {
  const std::string_view text = beforeEndOfText(bytes);
  PlayerFileRead read;
  std::vector<PlayerRecord> records;
  // No NUL byte belongs to the format: a crash of the file system or of an
  // older door's save left them.
  if (text.find('\0') == std::string_view::npos) {
    try {
      records = parsePlayerRecords(text, kPlayerSlots);
    } catch (const DoorFailure& failure) {
      if (failure.errorNumber != kInputPastEnd) throw;
    }
  }
  if (records.empty()) records = wholeRows(text, read.repair);
  int filled = 0;
  for (const PlayerRecord& raw : records) {
    read.table.slot(++filled) = cleanEntry(raw);
    // As scoreValue reads it: a sign may stand before the first digit.
    const std::string score = trimBlanks(raw.scoreText);
    const std::size_t first = score.starts_with('+') || score.starts_with('-') ? 1 : 0;
    if (!score.empty() && (first >= score.size() || score[first] < '0' || score[first] > '9')) {
      read.scoresNotNumbers.push_back("row " + std::to_string(filled) + " (" +
                                      read.table.slot(filled).name + "): the score \"" +
                                      makeNameSafe(raw.scoreText) + "\" is no number");
    }
  }
  read.table.lastSlot = filled;
  read.table.tableFull = read.table.lastSlot == kPlayerSlots;
  return read;
}

std::string recordLine(const PlayerEntry& entry) {
  const std::string score = scoreText(entry.score);
  std::string line;
  line.reserve(entry.name.size() + entry.lastPlayed.size() + score.size() + 8);
  line += '"';
  line += entry.name;
  line += "\",\"";
  line += entry.lastPlayed;
  line += "\",\"";
  line += score;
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

std::optional<std::int32_t> scoreOfText(std::string_view scoreText) {
  if (trimBlanks(scoreText).empty()) return std::nullopt;
  return static_cast<std::int32_t>(std::clamp<long long>(scoreValue(scoreText),
                                                         std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max()));
}

std::string scoreText(std::optional<std::int32_t> score) {
  return score ? numberText(*score) : std::string();
}

}  // namespace nox
