#include "league/league_check.h"

#include <unistd.h>

#include "base/door_failure.h"
#include "base/text_rules.h"
#include "files/text_file.h"
#include "league/league_config.h"
#include "league/league_error.h"
#include "league/league_key.h"
#include "league/league_state.h"
#include "league/league_table.h"

namespace nox {
namespace {

namespace fs = std::filesystem;

class Report {
 public:
  void ok(std::string text) { add(FindingLevel::ok, std::move(text)); }
  void warn(std::string text) { add(FindingLevel::warn, std::move(text)); }
  void fail(std::string text) { add(FindingLevel::fail, std::move(text)); }
  std::vector<LeagueFinding> take() { return std::move(findings_); }

 private:
  void add(FindingLevel level, std::string text) {
    findings_.push_back({level, "league: " + std::move(text)});
  }
  std::vector<LeagueFinding> findings_;
};

// A value on its line, in quotes: no control byte of league.cfg gets through.
std::string shown(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 32 || byte == 127 ? '?' : c;
  }
  return out + "\"";
}

std::string problemText(const DoorFailure& failure) {
  std::string text = "error " + std::to_string(failure.errorNumber);
  if (!failure.systemText.empty()) text += ": " + failure.systemText;
  return text;
}

void checkSettings(Report& r, const LeagueSetup& setup) {
  for (const LeagueSetting& s : setup.settings) {
    const std::string text = "league.cfg line " + std::to_string(s.line) + ", " +
                             (s.key.empty() ? std::string("?") : s.key) + ": " + shown(s.value);
    if (s.problem.empty()) {
      r.ok(text);
    } else {
      r.fail(text + " - " + s.problem);
    }
  }
  for (const std::string& problem : setup.problems) {
    if (!problem.starts_with("line ")) r.fail("league.cfg: " + problem);
  }
}

void checkDirectory(Report& r, const std::string& what, const fs::path& path, int access) {
  const std::string text = what + " " + shown(path.string());
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    r.fail(text + ": no such directory");
  } else if (::access(path.c_str(), access) != 0) {
    r.fail(text + ": the door may not " + (access & W_OK ? "write" : "read") + " it");
  } else {
    r.ok(text + ": there");
  }
}

void checkDirectories(Report& r, const LeagueConfig& c) {
  checkDirectory(r, "outbound", c.outbound, R_OK | W_OK | X_OK);
  checkDirectory(r, "inbound", c.inbound, R_OK | W_OK | X_OK);
  if (c.insecureInbound.empty()) {
    r.warn(
        "no \"insecure inbound\" line: be sure the mailer's inbound-nonsecure is not the "
        "inbound, or packets from sessions without a password are taken");
  } else if (c.insecureInbound == c.inbound) {
    r.fail(
        "the insecure inbound is the inbound: packets from sessions without a password "
        "could not be told apart");
  } else {
    checkDirectory(r, "insecure inbound", c.insecureInbound, R_OK | W_OK | X_OK);
  }
  for (const auto& [what, path] : {std::pair{"colour bulletin", c.colourBulletin},
                                   std::pair{"mono bulletin", c.monoBulletin}}) {
    try {
      checkReplaceable(path.string());
      r.ok(std::string(what) + " " + shown(path.string()) + ": can be written");
    } catch (const DoorFailure& failure) {
      r.fail(std::string(what) + " " + shown(path.string()) + ": cannot be written - " +
             problemText(failure));
    }
  }
}

void checkKey(Report& r, const fs::path& doorDirectory) {
  const fs::path path = doorDirectory / kLeagueKeyName;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) {
    r.fail(std::string(kLeagueKeyName) + ": none - noxman --league-key makes it");
    return;
  }
  try {
    const LeagueKey key = LeagueKey::read(path);
    r.ok(std::string(kLeagueKeyName) + ": mode 0600, public key " + publicKeyText(key.publicKey()));
  } catch (const LeagueError& error) {
    r.fail(error.text);
  } catch (const DoorFailure& failure) {
    r.fail(std::string(kLeagueKeyName) + ": " + problemText(failure));
  }
}

void checkRoster(Report& r, const LeagueConfig& c) {
  if (!c.isHub()) {
    r.ok("a member of " + shown(c.league) + " as " + ftnAddressText(c.address) + ", its hub " +
         ftnAddressText(c.hub) + " with key " + publicKeyText(c.hubKey));
    return;
  }
  r.ok("the hub of " + shown(c.league) + " at " + ftnAddressText(c.address) + ", " +
       std::to_string(c.members.size()) + " members");
  for (const LeagueMember& m : c.members) {
    r.ok("member " + ftnAddressText(m.address) + " " + shown(m.name) + ", key " +
         publicKeyText(m.key));
  }
}

void checkKept(Report& r, const fs::path& doorDirectory) {
  try {
    const LeagueState state = readLeagueState(doorDirectory);
    r.ok(std::string(kLeagueStateName) + ": last sequence sent " + std::to_string(state.sent));
    const std::optional<Packet> table = readLeagueTable(doorDirectory);
    if (table) {
      r.ok(std::string(kLeagueTableName) + ": table " + std::to_string(table->sequence) + " of " +
           table->month + ", " + std::to_string(table->rows.size()) + " players");
    } else {
      r.ok(std::string(kLeagueTableName) + ": none yet");
    }
  } catch (const LeagueError& error) {
    r.fail(error.text);
  } catch (const DoorFailure& failure) {
    r.fail(problemText(failure));
  }
}

}  // namespace

std::vector<LeagueFinding> leagueFindings(const fs::path& doorDirectory,
                                          const std::string& boardFallback) {
  Report r;
  if (!leagueConfigured(doorDirectory)) {
    r.ok("no league.cfg - this board plays in no league");
    return r.take();
  }
  LeagueSetup setup;
  try {
    setup = readLeagueSetup(doorDirectory, boardFallback);
  } catch (const DoorFailure& failure) {
    r.fail("league.cfg: " + problemText(failure));
    return r.take();
  }
  checkSettings(r, setup);
  if (!setup.usable()) return r.take();
  checkRoster(r, setup.config);
  checkDirectories(r, setup.config);
  checkKey(r, doorDirectory);
  checkKept(r, doorDirectory);
  return r.take();
}

}  // namespace nox
