#pragma once
// The one record of the run, and the constants set beside it.
#include <cstdint>
#include <string>
#include <string_view>

namespace nox {

enum ExitReason : std::int16_t {
  exitFailure = 0,
  exitNoRoom = 1,
  exitOncePerDay = 2,
  exitQuit = 4,
  exitBeaten = 5,
  exitEndOfDay = 6,
  exitIdle = 7,
  exitCarrierLost = 8,
  exitTimeUp = 9,
  exitSysopRecall = 10,
};

struct DoorState {
  std::string commandLine;
  int localMode = 0;
  std::string userName;
  int minutesLeft = 0;
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string dropFilePath;
  std::string colorBulletinPath;
  std::string monoBulletinPath;
  std::string dteLockRate;
  std::string userLogOption;
  std::string playLimit;
  std::string bbsType;
  std::string graphicsMode;
  std::string portText;
  int portNumber = 0;
  int portIrq = 0;
  std::string connectLabel;
  int exitReason = exitFailure;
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

}  // namespace nox
