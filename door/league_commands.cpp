#include "door/league_commands.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/clock.h"
#include "base/door_failure.h"
#include "door/check.h"
#include "door/config.h"
#include "door/options.h"
#include "door/visit_log.h"
#include "files/text_file.h"
#include "league/league_error.h"
#include "league/league_key.h"
#include "league/league_run.h"
#include "league/league_table.h"
#include "league/standings.h"
#include "records/player_file_text.h"

namespace nox {
namespace {

namespace fs = std::filesystem;

// The send after a visit waits longer: nobody waits for it.
constexpr int kBackgroundPatienceMs = 60'000;

fs::path doorDirectory() {
  return fs::current_path();
}

// Nox.cfg's first line names the board when league.cfg does not.
std::string bbsNameOf(const std::string& configPath) {
  try {
    DoorState s;
    s.configPath = configPath;
    readConfiguration(s);
    return s.bbsName;
  } catch (const DoorFailure&) {
    return {};
  }
}

// The configuration path: none or one word.
bool configPathOf(const MaintenanceCall& call, std::string_view synopsis, std::string& path) {
  if (call.arguments.size() > 1 || (call.arguments.size() == 1 && call.arguments[0].empty())) {
    usageError(call.err, "usage: noxman " + std::string(synopsis));
    return false;
  }
  path = call.arguments.empty() ? std::string(kDefaultConfigName) : call.arguments[0];
  return true;
}

void logLeague(Clock& clock, std::string_view what, std::string_view text) {
  logLine(clock, std::string(what) + ": " + std::string(text));
}

// Runs work with the league's setup; its failures become a message and a
// status, and a line in nox.log.
template <typename Work>
int withLeague(const MaintenanceCall& call, std::string_view synopsis, std::string_view what,
               Work work) {
  std::string configPath;
  if (!configPathOf(call, synopsis, configPath)) return kUsageStatus;
  Clock& clock = call.clock;
  try {
    if (!leagueConfigured(doorDirectory())) {
      call.err << "noxman: no " << kLeagueConfigName << " in " << doorDirectory().string()
               << ": this board plays in no league\n";
      return kMaintenanceFailed;
    }
    const LeagueSetup setup = readLeagueSetup(doorDirectory(), bbsNameOf(configPath));
    return work(setup, clock);
  } catch (const DoorFailure& failure) {
    call.err << "noxman: " << failureText(failure) << '\n';
    logLeague(clock, what, "failed: " + failureText(failure));
    // nox.dat held by a save past the patience: try again, as the others say.
    if (failure.errorNumber == kDeviceTimeout) return kPlayerFileLocked;
  } catch (const LeagueError& error) {
    call.err << "noxman: " << error.text << '\n';
    logLeague(clock, what, "failed: " + error.text);
  }
  return kMaintenanceFailed;
}

LeagueRun runOf(const LeagueConfig& config, Clock& clock, int patienceMs) {
  return LeagueRun{config, doorDirectory(), clock.dateText(), patientWait(clock, patienceMs)};
}

int lockedOut(const MaintenanceCall& call) {
  call.err << "noxman: " << kLeagueConfigName << " stayed locked by another noxman for "
           << kLockPatienceMs / 1000 << " s; nothing was changed. Try again.\n";
  return kPlayerFileLocked;
}

std::string sendText(const SendReport& r) {
  std::string text = "sequence " + std::to_string(r.sequence) + ", " + std::to_string(r.players) +
                     " players, " + quotedText(r.file.string());
  if (r.replaced > 0) text += ", replacing " + std::to_string(r.replaced) + " not yet sent";
  return text;
}

std::string eventText(const LeagueEvent& e) {
  return e.file.empty() ? e.text : quotedText(e.file) + " " + e.text;
}

Packet boardStandings(const LeagueRun& run) {
  return standingsOfPlayerFile(run.doorDirectory, run.today, run.wait);
}

// The hub may be a board of its own: its nox.dat counts when it has one.
std::optional<Packet> ownStandings(const LeagueRun& run) {
  if (!fileExists((run.doorDirectory / kPlayerFileName).string())) return std::nullopt;
  return boardStandings(run);
}

int sendNow(const LeagueConfig& config, Clock& clock, int patienceMs, std::ostream* out) {
  const LeagueRun run = runOf(config, clock, patienceMs);
  const SendReport r = sendStandings(run, [&] { return boardStandings(run); });
  if (!r.locked) return kPlayerFileLocked;
  if (!r.queued) {
    logLeague(clock, "league send", "the mailer kept the hub busy; nothing was sent");
    return kMailerBusy;
  }
  logLeague(clock, "league send", "queued for the hub: " + sendText(r));
  if (out != nullptr) *out << "Queued for the hub: " << sendText(r) << '\n';
  return 0;
}

// The child of a child: nothing of the caller's line or the BBS stays open.
[[noreturn]] void sendDetached(const std::string& bbsName) {
  ::setsid();
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
  ::close_range(3, ~0U, 0);
  if (::fork() != 0) ::_exit(0);
  SystemClock clock;
  try {
    const LeagueSetup setup = readLeagueSetup(doorDirectory(), bbsName);
    const LeagueConfig config = usableConfig(setup);
    if (!config.isHub()) sendNow(config, clock, kBackgroundPatienceMs, nullptr);
  } catch (const DoorFailure& failure) {
    logLeague(clock, "league send", "failed: " + failureText(failure));
  } catch (const LeagueError& error) {
    logLeague(clock, "league send", "failed: " + error.text);
  } catch (...) {
    logLeague(clock, "league send", "failed");
  }
  ::_exit(0);
}

}  // namespace

int leagueKeyCommand(const MaintenanceCall& call) {
  return withLeague(
      call, "--league-key [CFG]", "league key", [&](const LeagueSetup& setup, Clock& clock) {
        const LeagueConfig& c = setup.config;
        if (c.address.zone == 0 || c.hub.zone == 0) {
          throw LeagueError{std::string(kLeagueConfigName) +
                            ": the key's line needs the board's \"address\" and the \"hub\""};
        }
        const fs::path path = doorDirectory() / kLeagueKeyName;
        const bool made = !fs::exists(fs::symlink_status(path));
        const LeagueKey key = made ? LeagueKey::create(path) : LeagueKey::read(path);
        if (made) {
          logLeague(clock, "league key", "made " + quotedText(path.string()) + " (mode 0600)");
          call.err << "Made " << path.string() << " (mode 0600); keep it secret.\n";
        }
        const std::string text = publicKeyText(key.publicKey());
        if (c.isHub()) {
          call.err << "For every member's " << kLeagueConfigName << ":\n";
          call.out << "hub key = " << text << '\n';
        } else {
          call.err << "For the hub's " << kLeagueConfigName << ":\n";
          call.out << "member = " << ftnAddressText(c.address) << ' ' << text << ' ' << c.board
                   << '\n';
        }
        return 0;
      });
}

int leagueSendCommand(const MaintenanceCall& call) {
  return withLeague(call, "--league-send [CFG]", "league send",
                    [&](const LeagueSetup& setup, Clock& clock) {
                      const LeagueConfig config = usableConfig(setup);
                      if (config.isHub()) {
                        throw LeagueError{"this board is the hub: --league-toss sends its table"};
                      }
                      const int status = sendNow(config, clock, kLockPatienceMs, &call.out);
                      if (status == kPlayerFileLocked) return lockedOut(call);
                      if (status == kMailerBusy) {
                        call.err << "noxman: the mailer kept the hub's node busy for "
                                 << kLockPatienceMs / 1000 << " s; nothing was sent. Try again.\n";
                      }
                      return status;
                    });
}

int leagueTossCommand(const MaintenanceCall& call) {
  return withLeague(
      call, "--league-toss [CFG]", "league toss", [&](const LeagueSetup& setup, Clock& clock) {
        const LeagueConfig config = usableConfig(setup);
        const LeagueRun run = runOf(config, clock, kLockPatienceMs);
        const TossReport r =
            config.isHub() ? tossAtHub(run, [&] { return ownStandings(run); }) : tossAtMember(run);
        if (!r.locked) return lockedOut(call);
        for (const LeagueEvent& e : r.events) {
          logLeague(clock, "league toss", eventText(e));
          call.out << eventText(e) << '\n';
        }
        call.out << "Taken " << r.taken << ", rejected " << r.rejected
                 << (r.tableWritten ? "; league table and bulletins written\n"
                                    : "; the league table is as it was\n");
        return 0;
      });
}

int leagueShowCommand(const MaintenanceCall& call) {
  return withLeague(call, "--league [CFG]", "league", [&](const LeagueSetup&, Clock&) {
    const std::optional<Packet> table = readLeagueTable(doorDirectory());
    if (!table) {
      call.out << "No league table yet: " << kLeagueTableName << " is written by --league-toss\n";
      return 0;
    }
    for (const std::string& line : leagueTableText(*table)) {
      call.out << line << '\n';
    }
    return 0;
  });
}

void sendLeagueAfterVisit(const std::string& bbsName) {
  if (!leagueConfigured(doorDirectory())) return;
  const pid_t child = ::fork();
  if (child == 0) sendDetached(bbsName);
  if (child > 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace nox
