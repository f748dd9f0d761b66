#include "door/config.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/door_failure.h"
#include "base/text_rules.h"
#include "door/drop_file.h"
#include "door/error_trap.h"
#include "door/visit_log.h"
#include "files/text_file.h"
#include "game/instructions.h"
#include "records/player_file_text.h"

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
    throw DoorFailure(kInputPastEnd, wholePath(path), "read " + std::to_string(count) + " lines of",
                      "the file has " + std::to_string(lines.size()) + " lines");
  }
  return lines;
}

constexpr std::size_t kPortFileLines = 2;
constexpr std::string_view kNodeMark = "{node}";

// One configuration serves every node when its drop file path names the
// node's own directory or file by {node}.
std::string dropFilePathOf(const DoorState& s, const std::string& line4) {
  if (!s.dropFileOption.empty()) return s.dropFileOption;
  if (line4.find(kNodeMark) == std::string::npos) return line4;
  if (s.nodeOption.empty()) {
    throw DoorFailure(kBadFileName, wholePath(s.configPath),
                      "take the drop file's path from line 4 of",
                      "it holds {node}, and no --node says which node this is");
  }
  std::string path = line4;
  for (std::size_t at = path.find(kNodeMark); at != std::string::npos;
       at = path.find(kNodeMark, at + s.nodeOption.size())) {
    path.replace(at, kNodeMark.size(), s.nodeOption);
  }
  return path;
}

// A port file has the last word on the port only when it is there at all.
bool applyPortFile(DoorState& s, int port) {
  const std::string name = portFileName(port);
  if (s.portNumber != port || !fileExists(name)) return false;
  const PortSetting setting = *portSettingOf(linesAtLeast(name, kPortFileLines));
  s.portText = setting.portText;
  s.portNumber = setting.portNumber;
  s.portIrq = setting.portIrq;
  return true;
}

// Links and other names of one file count as that file.
bool sameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::equivalent(resolvePath(a), resolvePath(b), ec) && !ec) return true;
  const fs::path wholeA = fs::weakly_canonical(wholePath(a), ec);
  if (ec) return false;
  const fs::path wholeB = fs::weakly_canonical(wholePath(b), ec);
  return !ec && wholeA == wholeB;
}

}  // namespace

ConfigText readConfigurationLines(const std::string& path) {
  const std::vector<std::string> lines = linesAtLeast(path, kConfigLines.size());
  ConfigText text;
  std::copy_n(lines.begin(), text.size(), text.begin());
  return text;
}

void takeConfiguration(DoorState& s, const ConfigText& lines) {
  const auto line = [&lines](ConfigLine l) -> const std::string& {
    return lines[static_cast<std::size_t>(lineNumber(l) - 1)];
  };
  s.bbsName = line(ConfigLine::bbsName);
  s.sysopFirstName = line(ConfigLine::sysopFirstName);
  s.sysopLastName = line(ConfigLine::sysopLastName);
  s.dropFilePath = dropFilePathOf(s, line(ConfigLine::dropFilePath));
  s.colorBulletinPath = line(ConfigLine::colorBulletinPath);
  s.monoBulletinPath = line(ConfigLine::monoBulletinPath);
  s.dteLockRate = line(ConfigLine::dteLockRate);
  s.userLogOption = line(ConfigLine::userLogOption);
  s.playLimit = playLimitOf(line(ConfigLine::playLimit));
}

void readConfiguration(DoorState& s) {
  takeConfiguration(s, readConfigurationLines(s.configPath));
}

void readBoardType(DoorState& s) {
  // Its letter case is looked for once: on a Unix board the file is mostly
  // board.txt, which the DOS name finds only by a scan of the directory.
  const std::string board = resolvePath("BOARD.TXT");
  if (!fileExists(board)) {
    setBoardType(s, "WILDCAT");
    return;
  }
  const std::vector<std::string> lines = readLines(board);
  setBoardType(s, lines.empty() ? std::string() : upperCase(lines.front()));
}

std::string portFileName(int port) {
  return "PORT" + std::to_string(port) + ".TXT";
}

std::optional<PortSetting> portSettingOf(const std::vector<std::string>& lines) {
  if (lines.size() < kPortFileLines) return std::nullopt;
  return PortSetting{lines[0], wholeValue(lines[0]), wholeValue(lines[1])};
}

std::string applyPortFiles(DoorState& s) {
  s.portNumber = wholeValue(s.portText);
  s.portIrq = 0;
  std::string lastWord;
  for (const int port : {3, 4}) {
    if (applyPortFile(s, port)) lastWord = portFileName(port);
  }
  return lastWord;
}

std::optional<std::string_view> doorFileNamedBy(const DoorState& s, const std::string& path) {
  struct OwnFile {
    std::string path;
    std::string_view what;
  };
  const OwnFile own[] = {
      {s.configPath, "the configuration"},  {s.dropFilePath, "the drop file"},
      {kPlayerFileName, "the player file"}, {std::string(kInstructionsFile), "the instructions"},
      {kDoorLogName, "the door's log"},     {kErrorLogName, "the error log"},
      {"BOARD.TXT", "the BBS type file"},   {portFileName(3), "a port file"},
      {portFileName(4), "a port file"},
  };
  if (path.empty()) return std::nullopt;
  for (const OwnFile& file : own) {
    if (!file.path.empty() && sameFile(path, file.path)) return file.what;
  }
  return std::nullopt;
}

std::optional<std::string> bulletinOverOwnFile(const DoorState& s) {
  for (const ConfigLine line : {ConfigLine::colorBulletinPath, ConfigLine::monoBulletinPath}) {
    const std::string& bulletin =
        line == ConfigLine::colorBulletinPath ? s.colorBulletinPath : s.monoBulletinPath;
    if (const std::optional<std::string_view> own = doorFileNamedBy(s, bulletin)) {
      return "line " + std::to_string(lineNumber(line)) + ", " +
             std::string(configLine(line).what) + " " + quotedText(wholePath(bulletin)) + ", is " +
             std::string(*own);
    }
  }
  return std::nullopt;
}

}  // namespace nox
