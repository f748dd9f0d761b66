#pragma once
// The one record of the run: what the command line, the options, Nox.cfg,
// BOARD.TXT, the drop file and the port files say, filled once by the
// start-up and only read afterwards. What changes while the visit runs (the
// minutes left, a lost carrier, the exit reason) is the session's. Beside it
// the constants of the run.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text_rules.h"
#include "files/config_lines.h"
#include "line/charset_line.h"

namespace nox {

enum ExitReason : std::int16_t {
  exitFailure = 0,
  exitNoRoom = 1,
  exitOncePerDay = 2,
  // The same caller is playing on another node now.
  exitPlayingElsewhere = 3,
  exitQuit = 4,
  exitBeaten = 5,
  exitEndOfDay = 6,
  exitIdle = 7,
  exitCarrierLost = 8,
  exitTimeUp = 9,
  exitSysopRecall = 10,
};

// How the door was started: with the path of Nox.cfg by a BBS (or the sysop),
// or as "noxman LOCAL", with no configuration, drop file or bulletins.
enum class RunMode { bbs, local };

// What the caller's terminal takes: COLOR gets the ANSI codes and the colour
// title; MONO, and any other word a drop file may hold, plain text.
enum class Graphics { colour, mono, other };
// The drop file's layout, chosen by the BBS type word; every word that names
// none reads CALLINFO.BBS.
enum class DropLayout { callinfo, dorinfo, sfdoors, doorSys, pcboard, door32 };
// Whether a socket line carries the telnet stream (--telnet): automatic is a
// DOOR32.SYS of comm type 2 only; a BBS may hand over a plain data socket.
enum class TelnetMode { automatic, on, off };

struct DoorState {
  std::string commandLine;  // the tail, its leading blanks gone, in capitals
  // The configuration's path as the sysop wrote it: the tail without its
  // leading blanks, letter case kept. It is opened and named in messages.
  std::string configPath;
  RunMode runMode = RunMode::bbs;
  // The visit is played at the console: LOCAL, or a local logon at the BBS.
  // Nothing goes to or comes from the caller's line.
  bool localMode = false;
  std::string userName;
  int minutesLeft = 0;  // when the visit began; the session counts them down
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string dropFilePath;
  std::string colorBulletinPath;
  std::string monoBulletinPath;
  std::string dteLockRate;
  std::string userLogOption;
  PlayLimit playLimit = PlayLimit::oncePerDay;
  std::string bbsType;  // the word, as BOARD.TXT gave it in capitals
  DropLayout dropLayout = DropLayout::callinfo;
  std::string graphicsMode;  // the word, as the drop file gave it
  Graphics graphics = Graphics::other;
  std::string portText;
  int portNumber = 0;
  int portIrq = 0;
  std::string connectLabel;
  // What the sysop chose for colour callers' terminals (--charset).
  Charset charset = Charset::cp437;
  TelnetMode telnet = TelnetMode::automatic;
  // The node the door runs as (--node), digits; empty when not given.
  std::string nodeOption;
  // The drop file's path from the command line (--dropfile): line 4 of the
  // configuration is then not used. Empty when not given.
  std::string dropFileOption;
  // Only DOOR32.SYS tells these: its comm type (0 "local", 1 serial, 2
  // telnet), the descriptor its line 2 names, and the node. -1: not told.
  int commType = -1;
  int commHandle = -1;
  std::string nodeText;
};

inline constexpr std::string_view productName = "NOXMAN";
inline constexpr std::string_view versionText = "Version # 3.0";
inline constexpr std::string_view crlf = "\r\n";
inline constexpr std::string_view localEraseText = "\x1d \x1d";
inline constexpr std::string_view remoteEraseText = "\b \b";

// The words the door's settings are read from.
inline constexpr std::string_view colorGraphics = "COLOR";
inline constexpr std::string_view monoGraphics = "MONO";
inline constexpr std::string_view localText = "LOCAL";

// The mode a graphics word stands for.
inline Graphics graphicsOf(std::string_view word) {
  if (word == colorGraphics) return Graphics::colour;
  return word == monoGraphics ? Graphics::mono : Graphics::other;
}

// commandLine and configPath from the command tail, and the mode it starts:
// exactly "LOCAL" (in any case; a blank after it makes it a path) is the
// local game.
inline void takeCommandLine(DoorState& s, std::string_view tail) {
  s.configPath = trimLeadingBlanks(tail);
  s.commandLine = upperCase(s.configPath);
  s.runMode = s.commandLine == localText ? RunMode::local : RunMode::bbs;
}
// The board type of a LOCAL start; the status line offers a return to it.
inline bool localBoard(const DoorState& s) {
  return s.bbsType == localText;
}

}  // namespace nox
