#include "files/fields.h"

#include <algorithm>

namespace nox {
namespace {

bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::string_view beforeEndOfText(std::string_view text) {
  return text.substr(0, text.find(kDosEndOfText));
}

bool RecordFieldReader::moreData() const {
  return std::any_of(text_.begin() + static_cast<std::ptrdiff_t>(pos_), text_.end(),
                     [](char c) { return !isBlank(c) && !isLineEnd(c); });
}

bool RecordFieldReader::next(std::string& field) {
  // Blank lines between records carry nothing, but an empty field after a
  // comma is a field.
  while (pos_ < text_.size() && (isBlank(text_[pos_]) || (atLineStart_ && isLineEnd(text_[pos_]))))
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

void RecordFieldReader::endField() {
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

std::optional<std::string> InstructionFieldReader::next() {
  skipEmptyLines();
  if (pos_ >= text_.size() && !afterComma_) return std::nullopt;
  afterComma_ = false;
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  std::string field = peekAt(pos_) == '"' ? quoted() : unquoted();
  skipToSeparator();
  return field;
}

// Only at the start of a line: a line of nothing but blanks is no field.
void InstructionFieldReader::skipEmptyLines() {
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
std::string InstructionFieldReader::quoted() {
  const std::size_t start = ++pos_;
  const std::size_t close = text_.find('"', start);
  if (close != std::string_view::npos) {
    pos_ = close + 1;
    return std::string(text_.substr(start, close - start));
  }
  while (pos_ < text_.size() && !isLineEnd(text_[pos_])) ++pos_;
  return std::string(text_.substr(start, pos_ - start));
}

std::string InstructionFieldReader::unquoted() {
  const std::size_t start = pos_;
  while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEnd(text_[pos_])) ++pos_;
  std::string_view field = text_.substr(start, pos_ - start);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return std::string(field);
}

// Past the rest of the field and its separator; a comma promises another field.
void InstructionFieldReader::skipToSeparator() {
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

}  // namespace nox
