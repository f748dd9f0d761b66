#include "door/error_trap.h"

#include "base/error_numbers.h"
#include "base/text_rules.h"
#include "files/text_file.h"
#include "session/output.h"
#include "session/session.h"

namespace nox {
namespace {

constexpr std::size_t kTabWidth = 14;

struct NamedFailure {
  int number;
  std::string_view text;
};

constexpr NamedFailure kNamedFailures[] = {
    {kDeviceIoError, "Comm Port I/O Error"},
    {kBadFileName, "Bad file name specified"},
    {kFileNotFound, "File not found"},
    {kPermissionDenied, "Permission denied"},
};

}  // namespace

// The date stands at the next 14-column tab stop after the number, which is
// column 29 for numbers of one to three digits.
std::string errorLogLine(int errorNumber, std::string_view date, std::string_view time) {
  std::string line(productName);
  line += " ERROR ";
  line += std::to_string(errorNumber);
  line += ' ';
  line.resize((line.size() / kTabWidth + 1) * kTabWidth, ' ');
  line += "on ";
  line += date;
  line += " at ";
  line += time;
  return line;
}

std::vector<std::string> errorTrapTexts(int errorNumber, std::string_view callerText) {
  std::vector<std::string> lines;
  for (const NamedFailure& named : kNamedFailures) {
    if (named.number == errorNumber) lines.emplace_back(named.text);
  }
  lines.push_back(std::string("Please notify SYSOP, Program failure in ").append(productName));
  lines.push_back(std::string("Error ").append(numberText(errorNumber)));
  if (!callerText.empty()) lines.emplace_back(callerText);
  return lines;
}

void errorTrap(Session& t, int errorNumber, std::string_view callerText) {
  for (const std::string& line : errorTrapTexts(errorNumber, callerText)) {
    sendLineIn(t, Colour::plain, line);
  }
  // A failure here is not trapped again: it ends the program.
  appendLine(kErrorLogName, errorLogLine(errorNumber, t.clock.dateText(), t.clock.timeText()));
  endVisit(t, exitFailure);
}

}  // namespace nox
