#include "door/maintenance.h"

#include <algorithm>
#include <functional>
#include <iomanip>
#include <optional>
#include <string_view>

#include "base/clock.h"
#include "base/door_failure.h"
#include "door/check.h"
#include "door/config.h"
#include "door/options.h"
#include "door/presence.h"
#include "door/run.h"
#include "door/visit_log.h"
#include "files/file_lock.h"
#include "files/text_file.h"
#include "game/score_board.h"
#include "records/bulletins.h"
#include "records/money.h"
#include "records/player_file_text.h"
#include "records/saving.h"

namespace nox {
namespace {

// What a command has done so far, for an honest message when it fails.
struct Progress {
  std::string file = kDefaultConfigName;  // the file being worked on
  bool wrotePlayerFile = false;
};

// The configuration path: the last word, or Nox.cfg; firstWords words must
// come before it. Empty when the words do not fit.
bool configurationPath(const MaintenanceCall& call, std::size_t firstWords, std::string& path) {
  const std::size_t given = call.arguments.size();
  if (given < firstWords || given > firstWords + 1) return false;
  path = given > firstWords ? call.arguments.back() : std::string(kDefaultConfigName);
  return !path.empty();
}

DoorState configurationAt(const std::string& path, Progress& progress) {
  progress.file = path;
  DoorState s;
  s.configPath = path;
  readConfiguration(s);
  return s;
}

void checkBulletinPaths(const DoorState& s, Progress& progress) {
  for (const std::string& path : {s.colorBulletinPath, s.monoBulletinPath}) {
    progress.file = path.empty() ? "the bulletin path (empty)" : path;
    checkReplaceable(path);
  }
}

void writeBulletinsOf(const PlayerTable& table, const DoorState& s, Progress& progress) {
  progress.file = "the bulletins";
  writeBulletinFiles(table, {s.colorBulletinPath, s.monoBulletinPath});
}

int failed(const MaintenanceCall& call, const DoorFailure& failure, const Progress& progress) {
  call.err << "noxman: ";
  if (failure.path.empty()) call.err << progress.file << ": ";
  call.err << failureText(failure);
  call.err << (progress.wrotePlayerFile ? "; nox.dat was written, the bulletins were not\n"
                                        : "; nothing was changed\n");
  return kMaintenanceFailed;
}

int usage(const MaintenanceCall& call, std::string_view synopsis) {
  return usageError(call.err, "usage: noxman " + std::string(synopsis));
}

using Work = std::function<int(PlayerTable&, const DoorState&, Progress&)>;

// Runs work on nox.dat under the lock the saves take, shared when the work
// only reads; a configuration path is read first (before the lock: a wrong
// path must not wait on the nodes), none leaves the configuration empty.
int withPlayerFile(const MaintenanceCall& call, const std::optional<std::string>& config,
                   LockUse use, const Work& work) {
  Progress progress;
  try {
    const DoorState s = config ? configurationAt(*config, progress) : DoorState{};
    progress.file = kPlayerFileName;
    const FileLock lock(kPlayerFileName, use, patientWait(call.clock, kLockPatienceMs));
    if (!lock.held()) {
      call.err << "noxman: " << kPlayerFileName << " stayed locked by "
               << lockHolders(kPlayerFileName) << " for " << kLockPatienceMs / 1000
               << " s; nothing was changed. Try again.\n";
      return kPlayerFileLocked;
    }
    PlayerFileRead read = readPlayerFile(kPlayerFileName);
    if (!read.repair.empty()) {
      call.err << "noxman: " << wholePath(kPlayerFileName)
               << " read after a repair: " << read.repair << '\n';
    }
    return work(read.table, s, progress);
  } catch (const DoorFailure& failure) {
    return failed(call, failure, progress);
  }
}

// As withPlayerFile, with the configuration the words name (Nox.cfg when
// they name none).
int withConfiguration(const MaintenanceCall& call, std::size_t firstWords,
                      std::string_view synopsis, LockUse use, const Work& work) {
  std::string path;
  if (!configurationPath(call, firstWords, path)) return usage(call, synopsis);
  return withPlayerFile(call, path, use, work);
}

// The records of the visits running, under their lock; empty when the lock
// stayed with another process, after saying so and what follows.
std::optional<Presence> lookAtVisits(const MaintenanceCall& call, std::string_view follows) {
  Presence presence(false, patientWait(call.clock, kLockPatienceMs));
  if (!presence.exists() || presence.held()) return presence;
  call.err << "noxman: " << kPresenceDirName << " stayed locked by "
           << lockHolders(std::string(kPresenceDirName) + "/.") << " for " << kLockPatienceMs / 1000
           << " s" << follows << ". Try again.\n";
  return std::nullopt;
}

// "no", "yes", or "yes, 2" when more than one sysop watches.
std::string watchedWords(int watchers) {
  if (watchers <= 0) return "no";
  return watchers == 1 ? "yes" : "yes, " + std::to_string(watchers);
}

void printVisits(std::ostream& out, const std::vector<VisitRecord>& visits, std::int64_t nowMs) {
  std::size_t nodeWidth = 4;
  for (const VisitRecord& v : visits) nodeWidth = std::max(nodeWidth, v.node.size());
  out << std::left << std::setw(static_cast<int>(nodeWidth)) << "Node"
      << "  Minutes left  Since                Process  Watched  Name\n";
  for (const VisitRecord& v : visits) {
    out << std::left << std::setw(static_cast<int>(nodeWidth)) << (v.node.empty() ? "?" : v.node)
        << std::right << "  " << std::setw(12) << minutesLeftAt(v, nowMs) << "  " << std::left
        << std::setw(19) << v.since << "  " << std::right << std::setw(7) << v.pid << "  "
        << std::left << std::setw(7) << watchedWords(v.watchers) << "  " << quotedText(v.name)
        << '\n';
  }
}

// The champion row as --scores heads the board with it.
std::string championLine(const PlayerEntry& champion) {
  std::string line = "Last month's champion: ";
  if (champion.name.empty()) return line + "none yet";
  line += quotedText(champion.name) + " with " + formatMoney(champion.score);
  if (!champion.lastPlayed.empty()) line += ", crowned " + champion.lastPlayed;
  return line;
}

// A name typed with blanks but without quotes arrives as several words, the
// second then taken for the configuration: what to tell, or nothing.
std::optional<std::string> unquotedName(const std::vector<std::string>& words) {
  const bool twoWordsNoFile =
      words.size() == 2 && words[0].find(' ') == std::string::npos && !fileExists(words[1]);
  if (words.size() <= 2 && !twoWordsNoFile) return std::nullopt;
  const std::string problem = twoWordsNoFile ? quotedText(words[1]) + " is no file; " : "";
  return problem + "quote a name with blanks: " + quotedText(commandTail(words));
}

// Every row the admission would take for name, and the bulletins after.
int removeRows(const MaintenanceCall& call, const std::string& name) {
  return withConfiguration(call, 1, "--remove-player NAME [CFG]", LockUse::write,
                           [&](PlayerTable& table, const DoorState& s, Progress& progress) {
                             PlayerTable kept;
                             kept.slot(1) = table.slot(1);
                             std::vector<PlayerEntry> removed;
                             for (int slot = 2; slot <= table.lastSlot; ++slot) {
                               const PlayerEntry& row = table.slot(slot);
                               if (sameCaller(row.name, name)) {
                                 removed.push_back(row);
                               } else {
                                 kept.slot(++kept.lastSlot) = row;
                               }
                             }
                             if (removed.empty()) {
                               call.err << "noxman: no player \"" << name << "\" in "
                                        << kPlayerFileName << "; nothing was changed\n";
                               return kNoSuchPlayer;
                             }
                             checkReplaceable(kPlayerFileName);
                             checkBulletinPaths(s, progress);
                             rankPlayers(kept);
                             kept.tableFull = kept.lastSlot == kPlayerSlots;
                             progress.file = kPlayerFileName;
                             replaceFile(kPlayerFileName, playerFileLines(kept));
                             progress.wrotePlayerFile = true;
                             writeBulletinsOf(kept, s, progress);
                             for (const PlayerEntry& row : removed) {
                               call.out << "Removed \"" << row.name << "\" ("
                                        << formatMoney(row.score) << ", last played "
                                        << row.lastPlayed << ") from " << kPlayerFileName << '\n';
                             }
                             call.out << "Bulletins written: " << s.colorBulletinPath << ", "
                                      << s.monoBulletinPath << '\n';
                             return 0;
                           });
}

}  // namespace

int printScores(const MaintenanceCall& call) {
  // The board needs nox.dat alone; a configuration named is still read, so
  // that a wrong path is told rather than passed over.
  if (call.arguments.size() > 1 || (call.arguments.size() == 1 && call.arguments[0].empty())) {
    return usage(call, "--scores [CFG]");
  }
  std::optional<std::string> config;
  if (!call.arguments.empty()) config = call.arguments[0];
  return withPlayerFile(call, config, LockUse::read,
                        [&](PlayerTable& table, const DoorState&, Progress&) {
                          call.out << championLine(table.slot(1)) << "\n\n";
                          for (const std::string& line : scoreBoardText(table)) {
                            call.out << line << '\n';
                          }
                          return 0;
                        });
}

int rewriteBulletins(const MaintenanceCall& call) {
  return withConfiguration(call, 0, "--bulletins [CFG]", LockUse::write,
                           [&](PlayerTable& table, const DoorState& s, Progress& progress) {
                             checkBulletinPaths(s, progress);
                             rankPlayers(table);
                             writeBulletinsOf(table, s, progress);
                             call.out << "Bulletins written: " << s.colorBulletinPath << ", "
                                      << s.monoBulletinPath << '\n';
                             return 0;
                           });
}

int removePlayer(const MaintenanceCall& call) {
  if (call.arguments.empty() || call.arguments.front().empty()) {
    return usage(call, "--remove-player NAME [CFG]");
  }
  if (const std::optional<std::string> problem = unquotedName(call.arguments)) {
    return usageError(call.err, *problem);
  }
  const std::string& name = call.arguments.front();
  try {
    // The records stay locked to the end: a visit of NAME that starts now
    // is either seen here or loads the table without NAME. No visit takes
    // this lock while it holds the one of nox.dat.
    const std::optional<Presence> presence = lookAtVisits(call, "; nothing was changed");
    if (!presence) return kPlayerFileLocked;
    if (const std::optional<VisitRecord> on = presence->playing(name)) {
      call.err << "noxman: \"" << name << "\" is playing on " << nodeWords(on->node)
               << " now; nothing was changed\n";
      return kPlayerOnLine;
    }
    return removeRows(call, name);
  } catch (const DoorFailure& failure) {
    return failed(call, failure, Progress{kPresenceDirName});
  }
}

int listVisits(const MaintenanceCall& call) {
  if (!call.arguments.empty()) return usage(call, "--who");
  try {
    const std::optional<Presence> presence = lookAtVisits(call, "; nothing was changed");
    if (!presence) return kPlayerFileLocked;
    const std::vector<VisitRecord> visits = presence->running();
    if (visits.empty()) {
      call.out << "Nobody is playing now.\n";
    } else {
      printVisits(call.out, visits, call.clock.monotonicMs());
    }
    return 0;
  } catch (const DoorFailure& failure) {
    call.err << "noxman: " << failureText(failure) << '\n';
    return kMaintenanceFailed;
  }
}

}  // namespace nox
