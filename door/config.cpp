#include "door/config.h"

#include <string>
#include <vector>

#include "base/door_failure.h"
#include "base/text_rules.h"
#include "files/text_file.h"

namespace nox {

namespace {

// The integer a door field takes from a text: its leading number, rounded
// and held inside the 16-bit range the door's integers have.
int wholeValue(std::string_view text) {
  return clamp16(roundHalfEven(leadingNumber(text)));
}

std::vector<std::string> linesAtLeast(const std::string& path, std::size_t count) {
  std::vector<std::string> lines = readLines(path);
  if (lines.size() < count) {
    throw DoorFailure(kInputPastEnd, resolvePath(path),
                      "read " + std::to_string(count) + " lines of",
                      "the file has " + std::to_string(lines.size()) + " lines");
  }
  return lines;
}

// A port file has the last word on the port only when it is there at all.
void applyPortFile(DoorState& s, int port, const char* name) {
  if (s.portNumber != port || !fileExists(name)) return;
  const std::vector<std::string> lines = linesAtLeast(name, 2);
  s.portText = lines[0];
  s.portNumber = wholeValue(lines[0]);
  s.portIrq = wholeValue(lines[1]);
}

}  // namespace

void readConfiguration(DoorState& s) {
  const std::vector<std::string> lines = linesAtLeast(s.commandLine, 9);
  std::string* const fields[] = {&s.bbsName,      &s.sysopFirstName,    &s.sysopLastName,
                                 &s.dropFilePath, &s.colorBulletinPath, &s.monoBulletinPath,
                                 &s.dteLockRate,  &s.userLogOption,     &s.playLimit};
  for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = lines[i];
}

void readBoardType(DoorState& s) {
  if (!fileExists("BOARD.TXT")) {
    s.bbsType = "WILDCAT";
    return;
  }
  const std::vector<std::string> lines = readLines("BOARD.TXT");
  s.bbsType = lines.empty() ? std::string() : upperCase(lines.front());
}

void applyPortFiles(DoorState& s) {
  s.portNumber = wholeValue(s.portText);
  s.portIrq = 0;
  applyPortFile(s, 3, "PORT3.TXT");
  applyPortFile(s, 4, "PORT4.TXT");
}

}  // namespace nox
