#include "records/player_file.h"

#include <algorithm>

#include "platform/door_failure.h"
#include "platform/text_file.h"
#include "platform/text_rules.h"

namespace nox {
namespace {

constexpr char kDosEndOfText = '\x1a';

bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Reads fields one at a time. A field ends at a comma or a line end; a quoted
// field at its closing quote, whatever follows up to the comma being ignored.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  // Anything left but blanks and line ends?
  bool moreData() const {
    return std::any_of(text_.begin() + static_cast<std::ptrdiff_t>(pos_), text_.end(),
                       [](char c) { return !isBlank(c) && !isLineEnd(c); });
  }

  // False when the text ran out before the field was complete.
  bool next(std::string& field) {
    // Blank lines between records carry nothing, but an empty field after a
    // comma is a field.
    while (pos_ < text_.size() &&
           (isBlank(text_[pos_]) || (atLineStart_ && isLineEnd(text_[pos_]))))
      ++pos_;
    if (pos_ >= text_.size()) return false;
    if (text_[pos_] == '"') {
      const std::size_t start = ++pos_;
      while (pos_ < text_.size() && text_[pos_] != '"' && !isLineEnd(text_[pos_])) ++pos_;
      field.assign(text_.substr(start, pos_ - start));
      if (pos_ >= text_.size()) return false;  // the closing quote was cut off
      if (text_[pos_] == '"') ++pos_;
      while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEnd(text_[pos_])) ++pos_;
    } else {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEnd(text_[pos_])) ++pos_;
      std::string_view raw = text_.substr(start, pos_ - start);
      while (!raw.empty() && isBlank(raw.back())) raw.remove_suffix(1);
      field.assign(raw);
    }
    endField();
    return true;
  }

 private:
  void endField() {
    if (pos_ >= text_.size()) {
      atLineStart_ = true;
    } else if (text_[pos_] == ',') {
      ++pos_;
      atLineStart_ = false;
    } else {
      if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
      atLineStart_ = true;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool atLineStart_ = true;
};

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
  const std::size_t end = text.find(kDosEndOfText);
  if (end != std::string_view::npos) text = text.substr(0, end);
  FieldReader reader(text);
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
