#include "door/visit_log.h"

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <utility>

#include "door/door.h"
#include "door/drop_file.h"
#include "door/presence.h"
#include "files/log_file.h"
#include "files/text_file.h"

namespace nox {
namespace {

struct Named {
  int number;
  std::string_view words;
};

constexpr Named kErrorNames[] = {
    {kIllegalFunctionCall, "illegal function call"},
    {kOverflow, "overflow"},
    {kOutOfMemory, "out of memory"},
    {kOutOfStringSpace, "out of string space"},
    {kDeviceTimeout, "device timeout"},
    {kFileNotFound, "file not found"},
    {kBadFileMode, "bad file mode"},
    {kFileAlreadyOpen, "file already open"},
    {kDeviceIoError, "device I/O error"},
    {kDiskFull, "disk full"},
    {kInputPastEnd, "input past end of file"},
    {kBadFileName, "bad file name"},
    {kTooManyFiles, "too many files"},
    {kDeviceUnavailable, "device unavailable"},
    {kPermissionDenied, "permission denied"},
    {kDiskNotReady, "disk not ready"},
    {kPathFileAccessError, "path/file access error"},
    {kPathNotFound, "path not found"},
};

constexpr Named kExitWords[] = {
    {exitFailure, "failure"},
    {exitNoRoom, "no room in the player table"},
    {exitOncePerDay, "already played today"},
    {exitPlayingElsewhere, "already playing on another node"},
    {exitQuit, "quit"},
    {exitBeaten, "beaten"},
    {exitEndOfDay, "end of the day"},
    {exitIdle, "idle"},
    {exitCarrierLost, "carrier lost"},
    {exitTimeUp, "time up"},
    {exitSysopRecall, "sysop recall"},
};

std::string_view wordsOf(std::span<const Named> table, int number, std::string_view fallback) {
  for (const Named& row : table) {
    if (row.number == number) return row.words;
  }
  return fallback;
}

// Text in the log stays on its line and stays readable: control bytes
// become '?', so no drop file, path or message can forge a line.
std::string oneLine(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 32 || byte == 127 ? '?' : c;
  }
  return out;
}

int minutesPlayed(Door& d) {
  return static_cast<int>((d.clock.monotonicMs() - d.visitStartMs) / 60'000);
}

std::string portFacts(const DoorState& s) {
  std::string text = "port " + quotedText(s.portText);
  if (s.portNumber == 0) return text + " reaches no port: the caller gets nothing";
  return text + " is port " + std::to_string(s.portNumber);
}

}  // namespace

std::string quotedText(std::string_view text) {
  return "\"" + oneLine(text) + "\"";
}

std::string_view exitReasonWords(ExitReason reason) {
  return wordsOf(kExitWords, reason, "unknown");
}

std::string failureText(const DoorFailure& f) {
  std::string text = "error " + std::to_string(f.errorNumber) + " (" +
                     std::string(wordsOf(kErrorNames, f.errorNumber, "failure")) + ")";
  if (!f.operation.empty() || !f.path.empty()) text += ":";
  if (!f.operation.empty()) text += " " + oneLine(f.operation);
  if (!f.path.empty()) text += " " + quotedText(f.path);
  if (!f.systemText.empty()) text += ": " + oneLine(f.systemText);
  return text;
}

namespace {

// One place for the line's form, so that a sysop's grep for "node 2 "
// finds every line of node 2.
std::string stampedLine(Clock& clock, std::string_view node, std::string_view text) {
  std::string line = clock.dateText() + " " + clock.timeText() + " node " + std::string(node) +
                     " [" + std::to_string(::getpid()) + "] ";
  line += text;
  return line;
}

std::string shownNode(const Door& d) {
  const std::string node = visitNode(d.state);
  return node.empty() ? "?" : oneLine(node);
}

}  // namespace

void logLine(Door& d, std::string_view text) {
  writeHeldLogLine(d);
  appendLogLine(kDoorLogName, stampedLine(d.clock, shownNode(d), text));
}

void logLine(Clock& clock, std::string_view text) {
  appendLogLine(kDoorLogName, stampedLine(clock, "-", text));
}

void writeHeldLogLine(Door& d) {
  if (d.heldLogLine.empty()) return;
  appendLogLine(kDoorLogName, std::exchange(d.heldLogLine, {}));
}

void logVisitStart(Door& d) {
  const DoorState& s = d.state;
  const std::string line = ", line: " + std::string(d.session.serial.lineKindText());
  if (s.runMode == RunMode::local) {
    d.heldLogLine = stampedLine(d.clock, shownNode(d),
                                "visit start: LOCAL, no configuration or drop file" + line);
    return;
  }
  std::string text =
      "visit start: config " + quotedText(wholePath(s.configPath)) + ", BBS type " +
      quotedText(s.bbsType) + " reads " + std::string(dropFileLayoutName(s.dropLayout)) + " " +
      quotedText(wholePath(s.dropFilePath)) + ": name " + quotedText(s.userName) + ", " +
      std::to_string(s.minutesLeft) + " minutes, graphics " + quotedText(s.graphicsMode);
  if (!s.nodeText.empty()) text += ", node " + quotedText(s.nodeText);
  if (s.commType >= 0) text += ", comm type " + std::to_string(s.commType);
  if (s.commHandle >= 0) text += ", descriptor " + std::to_string(s.commHandle);
  text += s.localMode ? std::string(", local logon") : ", remote, " + portFacts(s);
  d.heldLogLine = stampedLine(d.clock, shownNode(d), text + line);
}

void logVisitEnd(Door& d, int status) {
  const ExitReason reason = d.session.exitReason;
  logLine(d, "visit end: reason " + std::to_string(reason) + " (" +
                 std::string(exitReasonWords(reason)) + "), status " + std::to_string(status) +
                 ", " + std::to_string(minutesPlayed(d)) + " minutes played, score " +
                 (d.playerFile.rowSaved() ? "saved" : "not saved"));
}

void logFastExit(Door& d, int status) {
  logLine(d, "visit end: carrier gone at the start, fast exit, nothing saved, status " +
                 std::to_string(status));
}

void reportFailure(Door& d, const DoorFailure& failure) {
  logLine(d, "failure: " + failureText(failure));
  tellStandardError(d, failure);
}

void tellStandardError(Door& d, const DoorFailure& failure) {
  if (!d.separateError) return;
  d.separateError() << "noxman: " << failureText(failure) << '\n' << std::flush;
}

}  // namespace nox
