#include "door/drop_file.h"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/door_failure.h"
#include "base/text_rules.h"
#include "door/refusal.h"
#include "door/visit_log.h"
#include "files/text_file.h"

namespace nox {

namespace {

constexpr std::size_t kPcboardRecordSize = 128;
constexpr int kCommSerial = 1;
constexpr int kCommTelnet = 2;

// What every layout tells, before it is put into DoorState, with where the
// name and the node stand in the file, and the first of its lines that does
// not fit the layout (misfitAt empty when they all do).
struct DropFacts {
  std::string name;
  int minutes = 0;
  std::string graphics;
  bool local = false;
  std::string port;
  int commType = -1;
  int commHandle = -1;
  std::string node;
  std::string nameAt;
  std::string nodeAt;
  std::string misfitAt;
  std::string misfit;
};

std::string lineAt(int number) {
  return "line " + std::to_string(number);
}

// "38400", "-2", "1.5": what a BBS writes on the lines of another layout,
// never a caller's name.
bool isNumberText(std::string_view text) {
  const std::string t = trimBlanks(text);
  std::size_t i = t.starts_with('-') || t.starts_with('+') ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digits = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

void misfitIf(DropFacts& f, bool misfits, std::string at, std::string words) {
  if (!misfits || !f.misfitAt.empty()) return;
  f.misfitAt = std::move(at);
  f.misfit = std::move(words);
}

// The lines of a text drop file, numbered from 1; a line the file does not
// reach reads as empty, so a short file never indexes past its end. A file
// that ends before the caller's name is not the BBS's drop file: no visit
// is played for nobody.
class DropLines {
 public:
  DropLines(const std::string& path, std::size_t nameLine) : lines_(readLines(path)) {
    if (lines_.size() < nameLine) {
      throw DoorFailure(kInputPastEnd, wholePath(path),
                        "read line " + std::to_string(nameLine) + " of",
                        "the file has " + std::to_string(lines_.size()) + " lines");
    }
  }
  std::string_view operator[](std::size_t number) const {
    return number >= 1 && number <= lines_.size() ? std::string_view(lines_[number - 1])
                                                  : std::string_view();
  }

 private:
  std::vector<std::string> lines_;
};

// The BBS's remaining time less two minutes of grace; a value beyond the
// door's 16-bit integers is held at the nearest end instead of wrapping.
int minutesFrom(double remaining) {
  return clamp16(roundHalfEven(remaining - 2));
}

// "COM1" to "COM4" (with the suffix the layout writes) become "1" to "4";
// any other text stays as the BBS wrote it.
std::string comPortText(std::string_view text, std::string_view suffix) {
  for (char digit = '1'; digit <= '4'; ++digit) {
    if (text == std::string("COM") + digit + std::string(suffix)) return std::string(1, digit);
  }
  return std::string(text);
}

DropFacts readCallinfo(const std::string& path) {
  const DropLines line(path, 1);
  DropFacts f;
  f.name = trimBlanks(line[1]);
  f.nameAt = lineAt(1);
  f.minutes = minutesFrom(leadingNumber(line[5]));
  f.graphics = line[6];
  f.local = line[28] == "LOCAL";
  f.port = comPortText(line[29], "");
  return f;
}

// "COM1:" and its kin: the port DOOR.SYS opens with, with or without the colon.
bool isComPort(std::string_view text) {
  const std::string t = upperCase(trimBlanks(text));
  if (!t.starts_with("COM")) return false;
  const std::string_view number =
      std::string_view(t).substr(3, t.ends_with(':') ? t.size() - 4 : t.npos);
  return !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos;
}

DropFacts readDoorSys(const std::string& path) {
  const DropLines line(path, 10);
  DropFacts f;
  misfitIf(f, !isComPort(line[1]), lineAt(1), quotedText(line[1]) + " is no port (COM0: to COMn:)");
  f.local = line[1] == "COM0:";
  // Some BBSes write the port without its colon.
  f.port = comPortText(comPortText(line[1], ":"), "");
  f.node = trimBlanks(makeNameSafe(line[4]));
  f.nodeAt = lineAt(4);
  f.name = trimBlanks(line[10]);
  f.nameAt = lineAt(10);
  f.minutes = minutesFrom(leadingNumber(line[19]));
  f.graphics = upperCase(trimBlanks(line[20])) == "GR" ? colorGraphics : monoGraphics;
  return f;
}

DropFacts readSfdoors(const std::string& path) {
  const DropLines line(path, 2);
  DropFacts f;
  f.name = trimBlanks(line[2]);
  f.nameAt = lineAt(2);
  f.local = leadingNumber(line[5]) == 0;
  const double port = leadingNumber(line[6]);
  for (int n = 1; n <= 4; ++n) {
    if (port == n) f.port = std::to_string(n);
  }
  f.minutes = minutesFrom(leadingNumber(line[7]));
  f.graphics = line[10] == "TRUE" ? colorGraphics : monoGraphics;
  return f;
}

// One DORINFOn.DEF per node: the node is the n of its name.
std::string dorinfoNode(const std::string& path) {
  const std::string name = upperCase(std::filesystem::path(path).filename().string());
  constexpr std::string_view kStem = "DORINFO", kExtension = ".DEF";
  if (name.size() <= kStem.size() + kExtension.size() || !name.starts_with(kStem) ||
      !name.ends_with(kExtension)) {
    return {};
  }
  return makeNameSafe(name.substr(kStem.size(), name.size() - kStem.size() - kExtension.size()));
}

DropFacts readDorinfo(const std::string& path) {
  const DropLines line(path, 8);
  DropFacts f;
  f.node = dorinfoNode(path);
  f.nodeAt = "the name";
  f.local = line[4] == "COM0";
  f.port = comPortText(line[4], "");
  f.name = trimBlanks(line[7]) + " " + trimBlanks(line[8]);
  f.nameAt = "lines 7 and 8";
  f.graphics = trimLeadingBlanks(line[10]) == "0" ? monoGraphics : colorGraphics;
  f.minutes = minutesFrom(leadingNumber(line[12]));
  return f;
}

// A descriptor number as the BBS wrote it: digits alone, blanks around
// allowed. Anything else names no descriptor, not descriptor 0.
int handleFrom(std::string_view text) {
  const std::string digits = trimBlanks(text);
  constexpr std::size_t kMostDigits = 9;
  if (digits.empty() || digits.size() > kMostDigits) return -1;
  int handle = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    handle = handle * 10 + (c - '0');
  }
  return handle;
}

// Never a local logon: BBS packages write comm type 0 for remote callers
// they run on the standard line. The line is chosen when it is opened, so
// the port is the one that reaches the caller's line.
DropFacts readDoor32(const std::string& path) {
  const DropLines line(path, 6);
  DropFacts f;
  const std::string commType = trimBlanks(line[1]);
  misfitIf(f, commType.size() != 1 || commType[0] < '0' || commType[0] > '2', lineAt(1),
           "the comm type " + quotedText(line[1]) + " is not 0, 1 or 2");
  f.commType = clamp16(roundHalfEven(leadingNumber(line[1])));
  f.commHandle = handleFrom(line[2]);
  const std::string alias = trimBlanks(line[7]);
  f.name = alias.empty() ? trimBlanks(line[6]) : alias;
  f.nameAt = lineAt(alias.empty() ? 6 : 7);
  f.minutes = minutesFrom(leadingNumber(line[9]));
  f.graphics = trimBlanks(line[10]) == "0" ? monoGraphics : colorGraphics;
  f.node = trimBlanks(makeNameSafe(line[11]));
  f.nodeAt = lineAt(11);
  f.port = "1";
  return f;
}

// The fixed 128-byte record. A file that is missing or too short is a
// failure: it is never created, and a record without data is never used.
DropFacts readPcboard(const std::string& path) {
  const std::string record = readBytes(path, kPcboardRecordSize);
  if (record.size() < kPcboardRecordSize) {
    throw DoorFailure(kInputPastEnd, wholePath(path), "read the 128-byte record of",
                      "the file has " + std::to_string(record.size()) + " bytes");
  }
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(record[at]); };
  DropFacts f;
  f.graphics = record[11] == 'Y' || record[11] == 'y' ? colorGraphics : monoGraphics;
  f.local = upperCase(record.substr(18, 5)) == "LOCAL";
  f.name = trimBlanks(record.substr(84, 25));
  f.nameAt = "bytes 84 to 108";
  const auto remaining = static_cast<std::int16_t>(byte(109) | byte(110) << 8);
  f.minutes = minutesFrom(remaining);
  const char port = record[125];
  if (port >= '1' && port <= '4') f.port = std::string(1, port);
  return f;
}

struct Layout {
  DropLayout layout;
  std::string_view bbsType;  // the word that selects it; empty: every other word
  std::string_view name;
  std::string_view portAt;  // where it names the port
  DropFacts (*read)(const std::string& path);
};

constexpr Layout kLayouts[] = {
    {DropLayout::callinfo, "", "CALLINFO.BBS", "line 29", readCallinfo},
    {DropLayout::dorinfo, "QBBS", "DORINFOx.DEF", "line 4", readDorinfo},
    {DropLayout::sfdoors, "SPITFIRE", "SFDOORS.DAT", "line 6", readSfdoors},
    {DropLayout::doorSys, "GAP", "DOOR.SYS", "line 1", readDoorSys},
    {DropLayout::pcboard, "PCB", "PCBOARD.SYS", "byte 125", readPcboard},
    {DropLayout::door32, "DOOR32", "DOOR32.SYS", "", readDoor32},
};

constexpr bool inLayoutOrder() {
  for (std::size_t i = 0; i < std::size(kLayouts); ++i) {
    if (static_cast<std::size_t>(kLayouts[i].layout) != i) return false;
  }
  return true;
}
static_assert(inLayoutOrder(), "kLayouts follows DropLayout");

const Layout& layoutRow(DropLayout layout) {
  return kLayouts[static_cast<std::size_t>(layout)];
}

std::string_view withoutLeadingZeros(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A drop file of another layout or of another node would put somebody
// else's caller into the game: it is refused before anything is played.
void refuseStrangers(const DoorState& s, const Layout& layout, const DropFacts& f) {
  const std::string path = wholePath(s.dropFilePath);
  const std::string notThisLayout = ", so this is no " + std::string(layout.name) +
                                    " - does BOARD.TXT (" + quotedText(s.bbsType) +
                                    ") name this file's BBS type?";
  if (!f.misfitAt.empty()) {
    throw refusal(Refusal::dropFileMisfit, path, "read " + f.misfitAt + " of",
                  f.misfit + notThisLayout);
  }
  const bool number = isNumberText(f.name);
  if (number || isComPort(f.name)) {
    throw refusal(Refusal::dropFileMisfit, path, "read the caller's name from " + f.nameAt + " of",
                  quotedText(f.name) + (number ? " is a number" : " is a port") + ", not a name" +
                      notThisLayout);
  }
  if (s.nodeOption.empty() || f.node.empty() || sameNode(f.node, s.nodeOption)) return;
  throw refusal(Refusal::otherNodesDropFile, path, "read the node from " + f.nodeAt + " of",
                "the file is node " + f.node + "'s, and this door runs as node " + s.nodeOption +
                    " (--node)");
}

}  // namespace

DropLayout dropLayoutOf(std::string_view bbsType) {
  for (const Layout& row : kLayouts) {
    if (!row.bbsType.empty() && row.bbsType == bbsType) return row.layout;
  }
  return DropLayout::callinfo;
}

void setBoardType(DoorState& s, std::string bbsType) {
  s.dropLayout = dropLayoutOf(bbsType);
  s.bbsType = std::move(bbsType);
}

std::string_view dropFileLayoutName(DropLayout layout) {
  return layoutRow(layout).name;
}

std::string_view dropFilePortPlace(DropLayout layout) {
  return layoutRow(layout).portAt;
}

std::optional<std::string> staleDropFile(const DoorState& s, Clock& clock) {
  constexpr std::int64_t kDaySeconds = 24 * 60 * 60;
  const std::optional<struct stat> st = statusOf(resolvePath(s.dropFilePath));
  if (!st) return std::nullopt;
  if (clock.epochSeconds() - st->st_mtime <= kDaySeconds) return std::nullopt;
  std::tm written{};
  ::localtime_r(&st->st_mtime, &written);
  char when[32];
  std::strftime(when, sizeof when, "%m-%d-%Y %H:%M:%S", &written);
  return "drop file " + quotedText(wholePath(s.dropFilePath)) + " was written " + when +
         ", more than a day before this visit - is it the one the BBS writes for this caller?";
}

bool namesALayout(std::string_view bbsType) {
  return dropLayoutOf(bbsType) != DropLayout::callinfo;
}

bool sameNode(std::string_view a, std::string_view b) {
  if (allDigits(a) && allDigits(b)) return withoutLeadingZeros(a) == withoutLeadingZeros(b);
  return a == b;
}

void readDropFile(DoorState& s) {
  const Layout& layout = layoutRow(s.dropLayout);
  const DropFacts f = layout.read(s.dropFilePath);
  refuseStrangers(s, layout, f);
  s.userName = makeNameSafe(f.name);
  s.minutesLeft = f.minutes;
  s.graphicsMode = f.graphics;
  s.graphics = graphicsOf(f.graphics);
  s.commType = f.commType;
  s.commHandle = f.commHandle;
  s.nodeText = f.node;
  if (f.local) {
    s.localMode = true;
    s.connectLabel = "Local";
    s.portText = "0";
  } else {
    s.portText = f.port;
    s.connectLabel = "Current";
  }
}

bool telnetOnSocket(const DoorState& s) {
  switch (s.telnet) {
    case TelnetMode::on:
      return true;
    case TelnetMode::off:
      return false;
    case TelnetMode::automatic:
      break;
  }
  return s.dropLayout == DropLayout::door32 && s.commType == kCommTelnet;
}

void prepareCallerLine(const DoorState& s, SerialDriver& serial) {
  serial.serialUseTelnet(telnetOnSocket(s));
  if (s.dropLayout != DropLayout::door32) return;
  const bool named = s.commType == kCommSerial || s.commType == kCommTelnet;
  serial.serialOfferHandle(named ? s.commHandle : -1);
}

}  // namespace nox
