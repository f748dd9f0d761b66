#pragma once
// The instructions file "nox.txt": records of two fields, a text and a colour
// code, separated by commas and line ends alike and taken two at a time.
#include <string>
#include <string_view>
#include <vector>

namespace nox {

inline constexpr std::string_view kInstructionsFile = "nox.txt";
inline constexpr std::string_view kPageBreak = "@";

struct InstructionRecord {
  std::string text;
  std::string colourCode;
  bool operator==(const InstructionRecord&) const = default;
};

// Blanks before a field are skipped; a quoted field runs to the next quote
// and may hold commas (what follows it up to the separator is ignored); any
// other field runs to the next separator, its trailing blanks dropped. A
// quote never closed ends with its line. An
// empty line holds no field. A last text without its code gets an empty code.
// Byte 26 ends the file, as DOS editors left it.
std::vector<InstructionRecord> parseInstructions(std::string_view fileText);

struct Game;
// The file's texts in their colours, a pause at each page break and at the
// end. A missing or unreadable file throws DoorFailure.
void showInstructions(Game& g);

}  // namespace nox
