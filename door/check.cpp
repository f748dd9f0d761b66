#include "door/check.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include "base/clock.h"
#include "base/door_failure.h"
#include "base/text_rules.h"
#include "door/config.h"
#include "door/drop_file.h"
#include "door/error_trap.h"
#include "door/presence.h"
#include "door/visit_log.h"
#include "files/config_lines.h"
#include "files/file_lock.h"
#include "files/text_file.h"
#include "game/instructions.h"
#include "league/league_check.h"
#include "records/player_file_text.h"

namespace nox {
namespace {

namespace fs = std::filesystem;

constexpr int kCheckLockPatienceMs = 3000;

class Findings {
 public:
  explicit Findings(std::ostream& out) : out_(out) {}
  void ok(std::string_view text) { line("ok    ", text); }
  void warn(std::string_view text) {
    ++warnings_;
    line("warn  ", text);
  }
  void fail(std::string_view text) {
    ++failures_;
    line("FAIL  ", text);
  }
  int status() {
    out_ << '\n'
         << failures_ << (failures_ == 1 ? " failure, " : " failures, ") << warnings_
         << (warnings_ == 1 ? " warning" : " warnings") << '\n';
    return failures_ == 0 ? 0 : 1;
  }

 private:
  void line(std::string_view mark, std::string_view text) { out_ << mark << text << '\n'; }
  std::ostream& out_;
  int failures_ = 0;
  int warnings_ = 0;
};

void checkPlayLimit(Findings& f, const std::string& plays) {
  const std::string limit = "line " + std::to_string(lineNumber(ConfigLine::playLimit)) + ", " +
                            std::string(configLine(ConfigLine::playLimit).what) + ": " +
                            quotedText(plays);
  if (playLimitOf(plays) == PlayLimit::unlimited) {
    f.ok(limit + " - unlimited plays a day");
  } else if (upperCase(trimBlanks(plays)) == "U") {
    f.warn(limit + " - not exactly U: one visit a day");
  } else {
    f.ok(limit + " - one visit a day");
  }
}

void checkConfigLines(Findings& f, const ConfigText& lines) {
  for (const ConfigLineRule& rule : kConfigLines) {
    const std::string& value = lines[static_cast<std::size_t>(lineNumber(rule.line) - 1)];
    if (rule.line == ConfigLine::playLimit) {
      checkPlayLimit(f, value);
      continue;
    }
    std::string text = "line " + std::to_string(lineNumber(rule.line)) + ", " +
                       std::string(rule.what) + ": " + quotedText(value);
    if (!rule.meaning.empty()) text += " - " + std::string(rule.meaning);
    if (rule.namesFile && value.empty()) {
      f.fail(text + " - empty: there is no such file");
    } else if (rule.namesFile && value != trimBlanks(value)) {
      f.warn(text + " - the blanks around it are part of the name");
    } else {
      f.ok(text);
    }
  }
}

bool readConfigurationInto(Findings& f, DoorState& s) {
  ConfigText lines;
  try {
    lines = readConfigurationLines(s.configPath);
  } catch (const DoorFailure& failure) {
    f.fail("configuration: " + failureText(failure));
    return false;
  }
  f.ok("configuration " + quotedText(wholePath(s.configPath)));
  checkConfigLines(f, lines);
  try {
    takeConfiguration(s, lines);
  } catch (const DoorFailure& failure) {
    f.fail("drop file: " + failureText(failure) + " - check as the BBS starts a node: --node=N");
    s.dropFilePath.clear();
  }
  if (!s.dropFileOption.empty()) {
    f.ok("drop file from --dropfile: " + quotedText(wholePath(s.dropFileOption)) +
         " - line 4 is not used");
  }
  return true;
}

void checkBoardType(Findings& f, DoorState& s) {
  try {
    readBoardType(s);
  } catch (const DoorFailure& failure) {
    f.fail("BOARD.TXT: " + failureText(failure));
    return;
  }
  const std::string layout(dropFileLayoutName(s.dropLayout));
  if (!fileExists("BOARD.TXT")) {
    f.ok("BOARD.TXT: none - WILDCAT, the drop file is read as " + layout);
  } else if (s.bbsType == "WILDCAT" || namesALayout(s.bbsType)) {
    f.ok("BOARD.TXT: " + quotedText(s.bbsType) + " - the drop file is read as " + layout);
  } else {
    f.warn("BOARD.TXT: " + quotedText(s.bbsType) +
           " names no BBS type the door knows - the drop file " + "is read as " + layout);
  }
}

void checkPortFile(Findings& f, int port) {
  const std::string name = portFileName(port);
  if (!fileExists(name)) {
    f.ok(name + ": none - port " + std::to_string(port) + " is the standard line");
    return;
  }
  try {
    const std::vector<std::string> lines = readLines(name);
    if (const std::optional<PortSetting> setting = portSettingOf(lines)) {
      f.ok(name + ": port " + quotedText(setting->portText) + ", interrupt line " +
           quotedText(lines[1]) + " - used when the port is " + std::to_string(port));
    } else {
      f.fail(name + ": " + std::to_string(lines.size()) + " lines, two are needed - a caller on " +
             "port " + std::to_string(port) + " ends with error 62");
    }
  } catch (const DoorFailure& failure) {
    f.fail(name + ": " + failureText(failure));
  }
}

// A file named for another BBS hints at a wrong BOARD.TXT.
bool nameFitsLayout(const std::string& path, std::string_view layout) {
  const std::string name = upperCase(fs::path(path).filename().string());
  const std::size_t x = layout.find('x');
  if (x == std::string_view::npos) return name == layout;
  return name.starts_with(layout.substr(0, x)) && name.ends_with(layout.substr(x + 1));
}

void checkDropFacts(Findings& f, const DoorState& s, std::string_view layout) {
  std::string facts = "drop file " + quotedText(wholePath(s.dropFilePath)) + " as " +
                      std::string(layout) + ": name " + quotedText(s.userName) + ", " +
                      std::to_string(s.minutesLeft) + " minutes, graphics " +
                      quotedText(s.graphicsMode);
  if (!s.nodeText.empty()) facts += ", node " + quotedText(s.nodeText);
  if (s.commType >= 0) facts += ", comm type " + std::to_string(s.commType);
  if (s.commHandle >= 0) facts += ", descriptor " + std::to_string(s.commHandle);
  facts += s.localMode ? ", local logon" : ", port " + quotedText(s.portText);
  f.ok(facts);
  if (!nameFitsLayout(s.dropFilePath, layout)) {
    f.warn("drop file: its name is not " + std::string(layout) + " - does BOARD.TXT name the " +
           "right BBS type?");
  }
  if (s.localMode) {
    f.warn("drop file: a local logon - the game plays on this console, no line is used");
  } else if (s.portNumber == 0) {
    f.fail("drop file: port " + quotedText(s.portText) +
           " reaches no port - the caller would get " + "nothing");
  } else if (s.portNumber <= 4) {
    f.ok("port " + std::to_string(s.portNumber) + ": the line the BBS starts the door on");
  } else {
    f.ok("port " + std::to_string(s.portNumber) + ": the UART device at that I/O address");
  }
  if (s.userName.empty()) f.fail("drop file: the name is empty - the caller would play as nobody");
  if (s.minutesLeft <= 0) {
    f.fail("drop file: " + std::to_string(s.minutesLeft) +
           " minutes - the visit would end at its first minute");
  }
  if (s.graphics == Graphics::other) {
    f.warn("drop file: graphics " + quotedText(s.graphicsMode) +
           " is neither COLOR nor MONO - plain " + "text for the caller");
  }
}

// A directory that is not there either is a path the BBS never writes.
void checkAbsentDropFile(Findings& f, const DoorState& s) {
  const std::string whole = wholePath(s.dropFilePath);
  const std::string directory = fs::path(whole).parent_path().string();
  std::error_code ec;
  if (!fs::is_directory(resolvePath(directory), ec)) {
    f.fail("drop file " + quotedText(whole) + ": its directory " + quotedText(directory) +
           " is not there - no BBS writes the file there; is the path right?");
    return;
  }
  f.warn("drop file " + quotedText(whole) +
         ": not there now - the BBS writes it when a caller enters");
}

void checkDropFile(Findings& f, DoorState& s, Clock& clock) {
  const std::string layout(dropFileLayoutName(s.dropLayout));
  if (s.dropFilePath.empty()) return;
  if (!fileExists(s.dropFilePath)) return checkAbsentDropFile(f, s);
  if (const std::optional<std::string> stale = staleDropFile(s, clock)) f.warn(*stale);
  try {
    readDropFile(s);
    if (!s.localMode) applyPortFiles(s);
  } catch (const DoorFailure& failure) {
    f.fail("drop file as " + layout + ": " + failureText(failure));
    return;
  }
  checkDropFacts(f, s, layout);
}

// Read as a visit reads it, under the lock shared with the saves; a node
// stuck in the middle of a save is a finding, not a reason to hang.
void checkPlayerFile(Findings& f, Clock& clock) {
  const std::string name(kPlayerFileName);
  PlayerFileRead read;
  try {
    const FileLock lock(name, LockUse::read, patientWait(clock, kCheckLockPatienceMs));
    if (!lock.held()) {
      f.fail(name + ": locked for more than " + std::to_string(kCheckLockPatienceMs / 1000) +
             " s by " + lockHolders(name) + " - a visit now would wait for it");
      return;
    }
    read = readPlayerFile(name);
  } catch (const DoorFailure& failure) {
    f.fail(name + ": " + failureText(failure));
    return;
  }
  const PlayerTable& table = read.table;
  const PlayerEntry& champion = table.slot(1);
  std::string text =
      std::string(kPlayerFileName) + ": loads, " + std::to_string(table.lastSlot - 1) + " players";
  text += champion.name.empty()
              ? std::string(", no champion yet")
              : ", champion " + quotedText(champion.name) + " with" + scoreText(champion.score);
  if (!champion.lastPlayed.empty()) text += ", this month began " + champion.lastPlayed;
  f.ok(text);
  if (!read.repair.empty()) {
    f.warn(name + ": reads only once repaired - " + read.repair +
           "; the next visit writes it back so");
  }
  if (table.tableFull) f.warn(name + ": full - a new caller finds no room");
  for (const std::string& score : read.scoresNotNumbers) {
    f.warn(name + ": " + score + " - it counts as 0");
  }
}

void checkInstructions(Findings& f) {
  const std::string name(kInstructionsFile);
  try {
    const std::size_t records = parseInstructions(readAll(name)).size();
    f.ok(name + ": " + std::to_string(records) + " lines for the instructions screen");
  } catch (const DoorFailure& failure) {
    f.fail(name + ": " + failureText(failure) + " - choosing the instructions would end the visit");
  }
}

// The decisions the save makes, with at most a temporary file made and taken
// away again.
void checkWritable(Findings& f, const std::string& what, const std::string& path) {
  const std::string text = what + " " + quotedText(wholePath(path));
  try {
    checkReplaceable(path);
    f.ok(text + ": can be written");
  } catch (const DoorFailure& failure) {
    f.fail(text + ": cannot be written - " + failureText(failure));
  }
}

// A bulletin written over nox.dat or the drop file would destroy it: the
// visit refuses such a path, so it is a failure here.
void checkBulletin(Findings& f, const DoorState& s, const std::string& what,
                   const std::string& path) {
  if (const std::optional<std::string_view> own = doorFileNamedBy(s, path)) {
    f.fail(what + " " + quotedText(wholePath(path)) + ": it is " + std::string(*own) +
           " - a visit refuses to write a bulletin over it");
    return;
  }
  checkWritable(f, what, path);
}

// The door never writes its own logs through a link, so a link at either
// name (planted, or meant to send them elsewhere) silences it.
void checkOwnLogs(Findings& f) {
  struct OwnLog {
    const char* name;
    std::string_view without;
  };
  constexpr OwnLog kOwnLogs[] = {
      {kDoorLogName, "its lines are lost"},
      {kErrorLogName, "a failure then ends the visit before the closing text, its line lost"},
  };
  for (const OwnLog& log : kOwnLogs) {
    std::error_code ec;
    if (fs::is_symlink(log.name, ec)) {
      f.warn(std::string(log.name) + ": a symbolic link - the door never writes through one, so " +
             std::string(log.without));
    }
  }
}

// Where each visit records that it runs. Without it visits play on, but
// unrecorded.
void checkVisitsDirectory(Findings& f, bool doorDirectoryWritable) {
  const std::string text = "visits directory " + quotedText(wholePath(kPresenceDirName));
  constexpr std::string_view kUnrecorded =
      "visits are not recorded, so --who sees none and a caller may play on two nodes at once";
  struct stat st {};
  if (::lstat(kPresenceDirName, &st) != 0) {
    if (doorDirectoryWritable) {
      f.ok(text + ": not there yet - the first visit makes it");
    } else {
      f.warn(text +
             ": not there, and the door directory cannot be written - make it, writable "
             "for the door's user; until then " +
             std::string(kUnrecorded));
    }
  } else if (!S_ISDIR(st.st_mode)) {
    f.warn(text + ": not a directory - " + std::string(kUnrecorded));
  } else if (::access(kPresenceDirName, W_OK | X_OK) != 0) {
    f.warn(text + ": cannot be written - " + std::string(kUnrecorded));
  } else {
    f.ok(text + ": can be written");
  }
}

// noxsetup run in a node's directory leaves a board.txt there that no node
// reads: every node takes its BBS type from the door directory.
void checkNodeBoardTypes(Findings& f) {
  std::error_code ec;
  const std::string ours = wholePath("BOARD.TXT");
  std::vector<std::string> unread;
  for (const fs::directory_entry& entry : fs::directory_iterator(".", ec)) {
    const std::string name = upperCase(entry.path().filename().string());
    const std::string theirs = (entry.path() / "BOARD.TXT").string();
    if (name.starts_with("NODE") && entry.is_directory(ec) && fileExists(theirs)) {
      unread.push_back(wholePath(theirs));
    }
  }
  std::sort(unread.begin(), unread.end());
  for (const std::string& theirs : unread) {
    f.warn(quotedText(theirs) + ": never read - every node reads the BBS type from " +
           quotedText(ours) + (fileExists(ours) ? "" : ", which is not there (WILDCAT)"));
  }
}

void checkLeague(Findings& f, const std::string& bbsName) {
  for (const LeagueFinding& finding : leagueFindings(fs::current_path(), bbsName)) {
    switch (finding.level) {
      case FindingLevel::ok:
        f.ok(finding.text);
        break;
      case FindingLevel::warn:
        f.warn(finding.text);
        break;
      case FindingLevel::fail:
        f.fail(finding.text);
        break;
    }
  }
}

// Whose part the check takes, and why that user.
struct CheckUser {
  uid_t uid;
  gid_t gid;
  std::string name;  // empty for a uid without a name here
  std::string why;
  bool rootByDefault = false;  // root only because root owns the door directory
};

std::string userName(uid_t uid) {
  const passwd* pw = ::getpwuid(uid);
  return pw != nullptr ? pw->pw_name : std::string();
}

std::string shown(const CheckUser& user) {
  const std::string uid = "uid " + std::to_string(user.uid);
  return user.name.empty() ? uid : "user " + quotedText(user.name) + " (" + uid + ")";
}

std::optional<CheckUser> checkUserFor(const std::string& given, std::ostream& err) {
  const uid_t self = ::geteuid();
  if (!given.empty()) {
    const passwd* pw = ::getpwnam(given.c_str());
    if (pw == nullptr) {
      usageError(err, "--user: there is no user " + quotedText(given) + " here");
      return std::nullopt;
    }
    if (self != 0 && pw->pw_uid != self) {
      usageError(err, "--user=" + given + ": only root may check as another user");
      return std::nullopt;
    }
    return CheckUser{pw->pw_uid, pw->pw_gid, pw->pw_name, "given by --user"};
  }
  struct stat st {};
  if (self == 0 && ::stat(".", &st) == 0 && st.st_uid != 0) {
    const passwd* pw = ::getpwuid(st.st_uid);
    return CheckUser{st.st_uid, pw != nullptr ? pw->pw_gid : st.st_gid, userName(st.st_uid),
                     "the owner of the door directory, as this check runs as root"};
  }
  if (self == 0) return CheckUser{0, 0, userName(0), "the owner of the door directory", true};
  return CheckUser{self, ::getegid(), userName(self), "who runs this check"};
}

std::string commandShown(const std::string& configArgument, const RunSettings& settings) {
  std::string shown = "noxman";
  if (!settings.node.empty()) shown += " --node=" + settings.node;
  if (!settings.dropFile.empty()) shown += " --dropfile=" + settings.dropFile;
  return shown + " " + configArgument;
}

int checkAs(const CheckUser& user, const std::string& configArgument, const RunSettings& settings,
            Clock& clock, std::ostream& out) {
  out << "What \"" << commandShown(configArgument, settings) << "\" would meet in "
      << fs::current_path().string() << " on " << clock.dateText() << ",\nas " << shown(user)
      << ", " << user.why << ":\n";
  if (user.rootByDefault) {
    out << "(a BBS that runs doors as another user meets more: check as it with --user=NAME)\n";
  }
  out << '\n';
  Findings f(out);
  DoorState s;
  takeCommandLine(s, configArgument);
  takeRunSettings(s, settings);
  const bool local = s.runMode == RunMode::local;
  bool configured = false;
  if (local) {
    f.ok("LOCAL: no configuration, BOARD.TXT, port or drop file is read");
  } else {
    configured = readConfigurationInto(f, s);
    checkBoardType(f, s);
    checkPortFile(f, 3);
    checkPortFile(f, 4);
    if (configured) checkDropFile(f, s, clock);
    checkNodeBoardTypes(f);
  }
  checkPlayerFile(f, clock);
  checkInstructions(f);
  const std::string here = fs::current_path().string();
  const bool doorDirectoryWritable = ::access(".", W_OK | X_OK) == 0;
  if (doorDirectoryWritable) {
    f.ok("door directory " + quotedText(here) + ": can be written");
  } else {
    // The save rewrites nox.dat in place there; only new files cannot be made.
    f.warn("door directory " + quotedText(here) +
           ": cannot be written - nox.dat is rewritten in place; nox.Err and nox.log are "
           "written only when they are there already and may be written");
  }
  checkOwnLogs(f);
  checkVisitsDirectory(f, doorDirectoryWritable);
  if (fileExists(kPlayerFileName)) checkWritable(f, "player file", kPlayerFileName);
  if (configured) {
    checkBulletin(f, s, "colour bulletin", s.colorBulletinPath);
    checkBulletin(f, s, "mono bulletin", s.monoBulletinPath);
  }
  checkLeague(f, s.bbsName);
  return f.status();
}

// The check in a child that has become user, so that every call it makes
// meets the files as that user; its report comes back through a pipe.
int checkInChild(const CheckUser& user, const std::string& configArgument,
                 const RunSettings& settings, Clock& clock, std::ostream& out) {
  int ends[2];
  if (::pipe(ends) != 0) {
    out << "FAIL  cannot check as " << shown(user) << ": " << std::strerror(errno) << '\n';
    return 1;
  }
  out.flush();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    std::ostringstream report;
    int status = 1;
    const int groups =
        user.name.empty() ? ::setgroups(0, nullptr) : ::initgroups(user.name.c_str(), user.gid);
    if (groups != 0) {
      report << "FAIL  cannot take the groups of " << shown(user) << ": " << std::strerror(errno)
             << '\n';
    } else if (::setresgid(user.gid, user.gid, user.gid) != 0 ||
               ::setresuid(user.uid, user.uid, user.uid) != 0) {
      report << "FAIL  cannot become " << shown(user) << ": " << std::strerror(errno) << '\n';
    } else {
      try {
        status = checkAs(user, configArgument, settings, clock, report);
      } catch (...) {
        report << "FAIL  the check itself failed\n";
      }
    }
    const std::string text = report.str();
    for (std::size_t put = 0; put < text.size();) {
      const ssize_t n = ::write(ends[1], text.data() + put, text.size() - put);
      if (n <= 0) break;
      put += static_cast<std::size_t>(n);
    }
    ::_exit(status);
  }
  ::close(ends[1]);
  if (child < 0) {
    ::close(ends[0]);
    out << "FAIL  cannot check as " << shown(user) << ": " << std::strerror(errno) << '\n';
    return 1;
  }
  char buffer[4096];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    out.write(buffer, n);
  }
  ::close(ends[0]);
  int wstatus = 0;
  while (::waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 1;
}

}  // namespace

int checkSetUp(const std::string& configArgument, const RunSettings& settings, Clock& clock,
               std::ostream& out, std::ostream& err) {
  const std::optional<CheckUser> user = checkUserFor(settings.checkUser, err);
  if (!user) return kUsageStatus;
  if (user->uid == ::geteuid()) return checkAs(*user, configArgument, settings, clock, out);
  return checkInChild(*user, configArgument, settings, clock, out);
}

}  // namespace nox
