#pragma once
// "Nox.cfg" line by line, written down once for everything that knows the
// file: the setup dialogue asks its questions from it, the door reads the
// lines in its order, and --check names each line and says what it does.
// The file has exactly these nine lines, each as the sysop typed it.
#include <array>
#include <cstddef>
#include <string_view>

namespace nox {

enum class ConfigLine : int {
  bbsName,
  sysopFirstName,
  sysopLastName,
  dropFilePath,
  colorBulletinPath,
  monoBulletinPath,
  dteLockRate,
  userLogOption,
  playLimit,
};

struct ConfigLineRule {
  ConfigLine line;
  std::string_view field;  // the configuration value it is read into
  // The setup dialogue's question; when answerPrompt is not empty the
  // question ends its line and the answer follows answerPrompt.
  std::string_view question;
  std::string_view answerPrompt;
  std::string_view what;  // how --check names the line
  // What --check adds after the value; empty when the line is judged
  // further (the paths and the play limit).
  std::string_view meaning;
  bool namesFile;  // a path: an empty line names no file
};

inline constexpr std::array<ConfigLineRule, 9> kConfigLines = {{
    {ConfigLine::bbsName, "bbsName", "Enter name of BBS : ", "", "BBS name",
     "the closing text returns the caller to it", false},
    {ConfigLine::sysopFirstName, "sysopFirstName", "Your first name : ", "", "sysop's first name",
     "kept, shown nowhere", false},
    {ConfigLine::sysopLastName, "sysopLastName", "Your Last name : ", "", "sysop's last name",
     "kept, shown nowhere", false},
    {ConfigLine::dropFilePath, "dropFilePath", "File Path and Name =>", "", "drop file", "", true},
    {ConfigLine::colorBulletinPath, "colorBulletinPath",
     "Path to color bulletin (Ex: C:\\bulletin\\Color.SCR) : ", "=>", "colour bulletin", "", true},
    {ConfigLine::monoBulletinPath, "monoBulletinPath",
     "Path to mono Bulletin (Ex: C:\\Bulletin\\Mono.BBS) : ", "=>", "mono bulletin", "", true},
    {ConfigLine::dteLockRate, "dteLockRate", "Baud Rate to Lock DTE or NO for no lock : ", "",
     "DTE lock rate", "kept; the door never sets the line's speed", false},
    {ConfigLine::userLogOption, "userLogOption", "Enter LOG for user Log or N for None : ", "",
     "user log", "kept; it changes nothing (the door's own log is nox.log)", false},
    {ConfigLine::playLimit, "playLimit", "Enter U for Unlimited plays or O for Once per Day : ", "",
     "plays", "", false},
}};

constexpr const ConfigLineRule& configLine(ConfigLine line) {
  return kConfigLines[static_cast<std::size_t>(line)];
}

// Its number in the file, counting from 1.
constexpr int lineNumber(ConfigLine line) {
  return static_cast<int>(line) + 1;
}

// Line 9: exactly "U" or "u" lets a player play any number of times a day;
// any other text ("O", empty, "U " with a blank) allows one visit a day.
enum class PlayLimit { oncePerDay, unlimited };
PlayLimit playLimitOf(std::string_view line);

}  // namespace nox
