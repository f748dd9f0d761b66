#include "game/instructions.h"

#include <optional>

#include "files/fields.h"
#include "files/text_file.h"
#include "game/game.h"
#include "session/output.h"

namespace nox {

namespace {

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
  InstructionFieldReader reader(fileText);
  while (std::optional<std::string> text = reader.next()) {
    std::optional<std::string> code = reader.next();
    records.push_back({std::move(*text), code ? std::move(*code) : std::string()});
  }
  return records;
}

void showInstructions(Game& g) {
  clearBoth(g.session);
  // A missing or unreadable file throws DoorFailure on to the error trap.
  const std::string fileText = readAll(std::string(kInstructionsFile));
  for (const InstructionRecord& record : parseInstructions(fileText)) {
    if (record.text == kPageBreak) {
      pausePrompt(g.session);
      clearBoth(g.session);
    } else if (const std::optional<Colour> colour = instructionColour(record.colourCode)) {
      sendLineIn(g.session, *colour, record.text);
    } else {
      sendLine(g.session);
    }
  }
  pausePrompt(g.session);
}

}  // namespace nox
