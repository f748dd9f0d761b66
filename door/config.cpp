#include "door/config.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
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

// A file as the comparison below needs it: the file itself when it is
// there (found as DOS would), else where its path leads.
class FileIdentity {
 public:
  explicit FileIdentity(const std::string& path) : FileIdentity(path, resolvePath(path)) {}
  // resolved: resolvePath(path), found already.
  FileIdentity(const std::string& path, const std::string& resolved) : path_(path) {
    if (const std::optional<struct stat> st = statusOf(resolved)) node_ = {st->st_dev, st->st_ino};
  }
  // Links and other names of one file count as that file. Two files that
  // are there are one when they are the same file; where neither is there
  // yet, their paths are compared with every link resolved. Each side is
  // looked at once however often it is compared: the start-up compares
  // both bulletins with every file of the door's own.
  bool same(const FileIdentity& other) const {
    if (node_ && other.node_) return *node_ == *other.node_;
    if (node_ || other.node_) return false;
    return !whole().empty() && whole() == other.whole();
  }

 private:
  const std::filesystem::path& whole() const {
    if (!whole_) {
      std::error_code ec;
      whole_ = std::filesystem::weakly_canonical(wholePath(path_), ec);
      if (ec) whole_->clear();
    }
    return *whole_;
  }

  std::string path_;
  std::optional<std::pair<dev_t, ino_t>> node_;
  mutable std::optional<std::filesystem::path> whole_;
};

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

namespace {

struct OwnFile {
  std::string path;
  std::string_view what;
};

std::vector<OwnFile> ownFiles(const DoorState& s) {
  return {
      {s.configPath, "the configuration"},  {s.dropFilePath, "the drop file"},
      {kPlayerFileName, "the player file"}, {std::string(kInstructionsFile), "the instructions"},
      {kDoorLogName, "the door's log"},     {kErrorLogName, "the error log"},
      {"BOARD.TXT", "the BBS type file"},   {portFileName(3), "a port file"},
      {portFileName(4), "a port file"},
  };
}

struct OwnIdentities {
  std::vector<OwnFile> files;
  std::vector<FileIdentity> identities;
};

OwnIdentities ownIdentities(const DoorState& s) {
  OwnIdentities own{ownFiles(s), {}};
  std::erase_if(own.files, [](const OwnFile& f) { return f.path.empty(); });
  // Most of them are not there on most boards: one listing of the directory
  // finds them all in any letter case.
  std::vector<std::string> paths;
  for (const OwnFile& file : own.files) paths.push_back(file.path);
  const std::vector<std::string> resolved = resolvePaths(paths);
  for (std::size_t i = 0; i < paths.size(); ++i) own.identities.emplace_back(paths[i], resolved[i]);
  return own;
}

std::optional<std::string_view> ownFileNamedBy(const OwnIdentities& own, const std::string& path) {
  if (path.empty()) return std::nullopt;
  const FileIdentity named(path);
  for (std::size_t i = 0; i < own.files.size(); ++i) {
    if (named.same(own.identities[i])) return own.files[i].what;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> doorFileNamedBy(const DoorState& s, const std::string& path) {
  return ownFileNamedBy(ownIdentities(s), path);
}

std::optional<std::string> bulletinOverOwnFile(const DoorState& s) {
  const OwnIdentities doorFiles = ownIdentities(s);
  for (const ConfigLine line : {ConfigLine::colorBulletinPath, ConfigLine::monoBulletinPath}) {
    const std::string& bulletin =
        line == ConfigLine::colorBulletinPath ? s.colorBulletinPath : s.monoBulletinPath;
    if (const std::optional<std::string_view> own = ownFileNamedBy(doorFiles, bulletin)) {
      return "line " + std::to_string(lineNumber(line)) + ", " +
             std::string(configLine(line).what) + " " + quotedText(wholePath(bulletin)) + ", is " +
             std::string(*own);
    }
  }
  return std::nullopt;
}

}  // namespace nox
