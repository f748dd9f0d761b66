#include "game/instructions.h"

#include <optional>

#include "game/screens.h"
#include "platform/text_file.h"
#include "terminal/output.h"

namespace nox {

namespace {

constexpr char kEndOfFile = 26;

bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Reads fields one at a time from the file text.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text.substr(0, text.find(kEndOfFile))) {}

  std::optional<std::string> next() {
    skipEmptyLines();
    if (pos_ >= text_.size() && !afterComma_) return std::nullopt;
    afterComma_ = false;
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    std::string field = peek() == '"' ? quoted() : unquoted();
    skipToSeparator();
    return field;
  }

 private:
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  // Only at the start of a line: a line of nothing but blanks is no field.
  void skipEmptyLines() {
    if (afterComma_) return;
    for (;;) {
      std::size_t i = pos_;
      while (i < text_.size() && text_[i] == ' ') ++i;
      if (i < text_.size() && !isLineEnd(text_[i])) return;
      pos_ = i;
      if (i >= text_.size()) return;
      pos_ += text_[i] == '\r' && peekAt(i + 1) == '\n' ? 2 : 1;
    }
  }

  // A quote left open keeps its line only, so it cannot swallow the rest of the file.
  std::string quoted() {
    const std::size_t start = ++pos_;
    const std::size_t close = text_.find('"', start);
    if (close != std::string_view::npos) {
      pos_ = close + 1;
      return std::string(text_.substr(start, close - start));
    }
    while (pos_ < text_.size() && !isLineEnd(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  std::string unquoted() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEnd(text_[pos_])) ++pos_;
    std::string_view field = text_.substr(start, pos_ - start);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    return std::string(field);
  }

  // Past the rest of the field and its separator; a comma promises another field.
  void skipToSeparator() {
    while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEnd(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return;
    if (text_[pos_] == ',') {
      afterComma_ = true;
      ++pos_;
      return;
    }
    if (text_[pos_] == '\r' && peekAt(pos_ + 1) == '\n') ++pos_;
    ++pos_;
  }

  char peekAt(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool afterComma_ = false;
};

std::optional<Colour> instructionColour(std::string_view code) {
  if (code == "10") return Colour::green;
  if (code == "11") return Colour::cyan;
  if (code == "12") return Colour::red;
  if (code == "14") return Colour::yellow;
  if (code == "15") return Colour::white;
  return std::nullopt;
}

}  // namespace

std::vector<InstructionRecord> parseInstructions(std::string_view fileText) {
  std::vector<InstructionRecord> records;
  FieldReader reader(fileText);
  while (std::optional<std::string> text = reader.next()) {
    std::optional<std::string> code = reader.next();
    records.push_back({std::move(*text), code ? std::move(*code) : std::string()});
  }
  return records;
}

void showInstructions(Game& g) {
  clearBoth(g);
  // A missing or unreadable file throws DoorFailure on to the error trap.
  const std::string fileText = readAll(std::string(kInstructionsFile));
  for (const InstructionRecord& record : parseInstructions(fileText)) {
    if (record.text == kPageBreak) {
      pausePrompt(g);
      clearBoth(g);
    } else if (const std::optional<Colour> colour = instructionColour(record.colourCode)) {
      sendLineIn(g, *colour, record.text);
    } else {
      sendLine(g);
    }
  }
  pausePrompt(g);
}

}  // namespace nox
