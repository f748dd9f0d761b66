#pragma once
// The door's two readers of comma and quote fields. They differ on purpose,
// so they stand side by side: a parsing fix belongs in both, or the comment
// says why not.
//
//                         RecordFieldReader (nox.dat)   InstructionFieldReader (nox.txt)
//   blanks skipped        spaces and tabs               spaces only
//   a quoted field        ends at its quote or at the   runs to the next quote, past
//                         end of its line               line ends; one never closed
//                                                       ends with its line
//   text ends in a field  told (the record is cut off)  not told: the field is what came
//   an empty line         no field                      no field
//   after a comma         an empty field counts         an empty field counts
//
// Both read only the text before the first Ctrl-Z, and skip what follows a
// closing quote up to the next separator; an unquoted field loses its
// trailing blanks.
#include <optional>
#include <string>
#include <string_view>

namespace nox {

// DOS text ends at the first Ctrl-Z; editors and BBSes still write one.
inline constexpr char kDosEndOfText = '\x1a';
std::string_view beforeEndOfText(std::string_view text);

class RecordFieldReader {
 public:
  explicit RecordFieldReader(std::string_view text) : text_(beforeEndOfText(text)) {}

  // Anything left but blanks and line ends?
  bool moreData() const;
  // False when the text ran out before the field was complete.
  bool next(std::string& field);

 private:
  void endField();

  std::string_view text_;
  std::size_t pos_ = 0;
  bool atLineStart_ = true;
};

class InstructionFieldReader {
 public:
  explicit InstructionFieldReader(std::string_view text) : text_(beforeEndOfText(text)) {}

  // Nothing once the text holds no more fields.
  std::optional<std::string> next();

 private:
  char peekAt(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
  void skipEmptyLines();
  std::string quoted();
  std::string unquoted();
  void skipToSeparator();

  std::string_view text_;
  std::size_t pos_ = 0;
  bool afterComma_ = false;
};

}  // namespace nox
