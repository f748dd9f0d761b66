#include <sys/stat.h>

#include <algorithm>

#include "base/door_failure.h"
#include "files/text_file.h"
#include "league/league_bulletins.h"
#include "league/league_key.h"
#include "league/league_run.h"
#include "league/league_state.h"
#include "league/league_table.h"
#include "league/outbound.h"

namespace nox {
namespace {

namespace fs = std::filesystem;

// A packet that passed every check but the sequence, which is judged in the
// order of the sequences.
struct Arrival {
  fs::path file;
  std::string bytes;
  Packet packet;
};

// Why a packet is refused; empty when it passes.
using Verdict = std::string;

// The key a sender's packets must be signed with; null for a stranger.
using KeyOf = std::function<const PublicKey*(const FtnAddress&)>;

std::vector<fs::path> packetsIn(const fs::path& inbound) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (inbound.empty() || !fs::is_directory(inbound, ec)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(inbound, ec)) {
    if (isPacketName(entry.path().filename().string())) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A free name in the rejects folder: the packet's own, else with .1, .2, ...
fs::path rejectPath(const fs::path& folder, const fs::path& file) {
  fs::path target = folder / file.filename();
  for (int n = 1; fs::exists(fs::symlink_status(target)); ++n) {
    target = folder / (file.filename().string() + "." + std::to_string(n));
  }
  return target;
}

// The rejects folder, made when missing. A link or a file standing at its
// name is refused: a planted link would send the packets where it points.
std::error_code rejectsFolder(const fs::path& folder) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(folder, ec);
  if (fs::is_directory(st)) return {};
  if (fs::exists(st)) return std::make_error_code(std::errc::not_a_directory);
  fs::create_directory(folder, ec);
  return ec;
}

void moveAside(const LeagueRun& run, TossReport& report, const fs::path& file,
               const std::string& reason) {
  const fs::path folder = run.doorDirectory / kRejectsFolder;
  std::error_code ec = rejectsFolder(folder);
  const fs::path target = rejectPath(folder, file);
  if (!ec) fs::rename(file, target, ec);
  if (ec == std::errc::cross_device_link) {
    ec.clear();
    fs::copy_file(file, target, ec);
    if (!ec) fs::remove(file, ec);
  }
  ++report.rejected;
  const std::string where =
      ec ? "; it could not be moved aside (" + ec.message() + ") and stays where it is"
         : "; moved to " + std::string(kRejectsFolder) + "/" + target.filename().string();
  report.events.push_back({file.filename().string(), "rejected: " + reason + where});
}

// The file's bytes when it is a regular file within the limit.
Verdict readPacketFile(const fs::path& file, PacketKind kind, std::string& bytes) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "not a regular file";
  const std::size_t limit = limitsOf(kind).bytes;
  if (static_cast<std::uintmax_t>(st.st_size) > limit) {
    return "larger than " + std::to_string(limit) + " bytes";
  }
  try {
    bytes = readBytes(file.string(), limit + 1);
  } catch (const DoorFailure& failure) {
    return "it cannot be read (error " + std::to_string(failure.errorNumber) + ")";
  }
  if (bytes.size() > limit) return "larger than " + std::to_string(limit) + " bytes";
  return {};
}

// Size, sender, signature, form: everything but the sequence and month.
Verdict checkPacket(const fs::path& file, PacketKind kind, const KeyOf& keyOf, Arrival& arrival) {
  if (Verdict v = readPacketFile(file, kind, arrival.bytes); !v.empty()) return v;
  const auto parts = splitSignature(arrival.bytes);
  if (!parts) return "not well-formed: no signature line at its end";
  const auto sender = claimedSender(parts->body);
  if (!sender) return "not well-formed: no sender's address at its head";
  const PublicKey* key = keyOf(*sender);
  if (key == nullptr) return "from " + ftnAddressText(*sender) + ", which is not in the league";
  if (!signatureValid(parts->body, parts->signature, *key)) {
    return "the signature is not " + ftnAddressText(*sender) + "'s (changed, or another key)";
  }
  std::string problem;
  const auto packet = parsePacketBody(parts->body, kind, problem);
  if (!packet) return "not well-formed: " + problem;
  arrival.packet = *packet;
  arrival.file = file;
  return {};
}

// Every packet of the insecure inbound is refused, whatever it holds.
void refuseInsecure(const LeagueRun& run, TossReport& report) {
  if (run.config.insecureInbound == run.config.inbound) return;
  for (const fs::path& file : packetsIn(run.config.insecureInbound)) {
    moveAside(run, report, file,
              "it came through the insecure inbound (a session without "
              "the password)");
  }
}

std::vector<Arrival> arrivals(const LeagueRun& run, TossReport& report, PacketKind kind,
                              const KeyOf& keyOf) {
  std::vector<Arrival> passed;
  for (const fs::path& file : packetsIn(run.config.inbound)) {
    Arrival arrival;
    if (const Verdict v = checkPacket(file, kind, keyOf, arrival); !v.empty()) {
      moveAside(run, report, file, v);
    } else {
      passed.push_back(std::move(arrival));
    }
  }
  std::stable_sort(passed.begin(), passed.end(), [](const Arrival& a, const Arrival& b) {
    return a.packet.sequence < b.packet.sequence;
  });
  return passed;
}

std::string replayText(std::uint64_t sequence, std::uint64_t last) {
  return "sequence " + std::to_string(sequence) + " is not newer than " + std::to_string(last) +
         ", the last taken (a packet sent again)";
}

void taken(TossReport& report, const Arrival& a, const std::string& text) {
  std::error_code ec;
  fs::remove(a.file, ec);
  ++report.taken;
  report.events.push_back({a.file.filename().string(), text});
}

// YYYYMM of MM-YYYY, so months compare in order.
std::string monthOrder(const std::string& month) {
  return month.size() == 7 ? month.substr(3) + month.substr(0, 2) : std::string();
}

// Queues the table for every member that has not had this one queued: one
// whose mailer kept its node busy last time, one new in the roster, one a
// failed toss left out. Returns whether any was queued.
bool sendTable(const LeagueRun& run, TossReport& report, LeagueState& state,
               const std::vector<std::string>& lines, std::uint64_t sequence) {
  fs::path first;
  bool queued = false;
  for (const LeagueMember& member : run.config.members) {
    const auto had = state.tableQueued.find(member.address);
    if (had != state.tableQueued.end() && had->second == sequence) continue;
    const std::string prefix = "noxlg-table-" + packetFileStem(member.address) + "-";
    const Attached attached = attachFile(
        Outbound{run.config.outbound, run.config.address.zone}, member.address,
        prefix + std::to_string(sequence) + kPacketEnding, prefix, lines, first, run.wait);
    if (!attached.queued) {
      report.events.push_back({{},
                               "the table was not queued for " + ftnAddressText(member.address) +
                                   ": its mailer kept the node busy; the next toss queues it"});
      continue;
    }
    state.tableQueued[member.address] = sequence;
    queued = true;
    if (first.empty()) first = attached.file;
  }
  return queued;
}

Packet freshTable(const LeagueRun& run) {
  Packet table;
  table.kind = PacketKind::table;
  table.month = monthOfDate(run.today);
  return table;
}

// The table the toss starts from: the last one, its month closed when the
// hub's clock has moved on; a fresh one of this month when there is none.
Packet openTable(const LeagueRun& run, TossReport& report, const std::optional<Packet>& before) {
  if (!before) return freshTable(run);
  Packet table = *before;
  if (closeMonth(table, monthOfDate(run.today))) {
    std::string text = "the league's month " + before->month + " is closed";
    if (table.champion) {
      text += ": " + table.champion->name + " of " + table.champion->boardName + " is its champion";
    }
    report.events.push_back({{}, text});
  }
  return table;
}

KeyOf rosterKey(const LeagueRun& run) {
  return [&run](const FtnAddress& a) -> const PublicKey* {
    const LeagueMember* m = run.config.member(a);
    return m == nullptr ? nullptr : &m->key;
  };
}

// The hub's own board (in the league's month only) and the header: the
// table as the hub signs it.
void completeTable(const LeagueRun& run, Packet& table, const std::optional<Packet>& own) {
  replaceBoardRows(table, run.config.address, run.config.board,
                   own && own->month == table.month ? *own : Packet{});
  rankLeague(table);
  table.from = run.config.address;
  table.league = run.config.league;
  table.board = run.config.board;
}

struct Applied {
  const Arrival* arrival;
  std::string text;
};

// The members' standings in their order: each newer than the last of its
// board and of the league's month replaces the board's rows.
std::vector<Applied> applyStandings(const LeagueRun& run, TossReport& report, LeagueState& state,
                                    Packet& table, const std::vector<Arrival>& passed) {
  std::vector<Applied> applied;
  for (const Arrival& a : passed) {
    const LeagueMember& member = *run.config.member(a.packet.from);
    std::uint64_t& last = state.taken[member.address];
    if (a.packet.sequence <= last) {
      moveAside(run, report, a.file, replayText(a.packet.sequence, last));
    } else if (a.packet.month != table.month) {
      moveAside(
          run, report, a.file,
          "its standings are of the month " + a.packet.month + "; the league plays " + table.month);
    } else {
      last = a.packet.sequence;
      replaceBoardRows(table, member.address, member.name, a.packet);
      applied.push_back({&a, "taken from " + ftnAddressText(member.address) + " (" + member.name +
                                 "), sequence " + std::to_string(a.packet.sequence) + ", " +
                                 std::to_string(a.packet.rows.size()) + " players"});
    }
  }
  return applied;
}

}  // namespace

bool isPacketName(const std::string& name) {
  const std::size_t at = name.rfind(kPacketEnding);
  if (at == std::string::npos || at == 0) return false;
  const std::string rest = name.substr(at + std::string_view(kPacketEnding).size());
  return rest.empty() || (rest.size() > 1 && rest[0] == '.' &&
                          rest.find_first_not_of("0123456789", 1) == std::string::npos);
}

TossReport tossAtHub(const LeagueRun& run,
                     const std::function<std::optional<Packet>()>& ownStandings) {
  TossReport report;
  const LeagueLock lock(run.doorDirectory, run.wait);
  if (!lock.held()) return report;
  report.locked = true;
  const LeagueKey key = LeagueKey::read(run.doorDirectory / kLeagueKeyName);
  LeagueState state = readLeagueState(run.doorDirectory);
  const std::optional<Packet> before = readLeagueTable(run.doorDirectory);
  Packet table = openTable(run, report, before);
  refuseInsecure(run, report);
  const std::vector<Arrival> passed = arrivals(run, report, PacketKind::standings, rosterKey(run));
  const std::vector<Applied> applied = applyStandings(run, report, state, table, passed);
  completeTable(run, table, ownStandings());
  table.sequence = before ? before->sequence : 0;
  const bool changed = !before || table != *before;
  if (changed) {
    table.sequence = nextSequence(state, run.clock());
    state.sent = table.sequence;
  }
  const std::vector<std::string> lines = signedPacketLines(table, key);
  if (changed) {
    writeLeagueBulletins(table, run.config.colourBulletin, run.config.monoBulletin);
    replaceOwnFile((run.doorDirectory / kLeagueTableName).string(), lines);
  }
  // Taken packets leave the inbound only once the table and league.state
  // that hold them are written: a failure before leaves them to the next toss.
  if (changed || !applied.empty()) writeLeagueState(run.doorDirectory, state);
  for (const Applied& a : applied) taken(report, *a.arrival, a.text);
  if (changed) {
    report.tableWritten = true;
    report.events.push_back({{},
                             "table " + std::to_string(table.sequence) + " of " + table.month +
                                 ": " + std::to_string(table.rows.size()) +
                                 " players, bulletins written"});
  }
  if (sendTable(run, report, state, lines, table.sequence)) {
    writeLeagueState(run.doorDirectory, state);
  }
  return report;
}

TossReport tossAtMember(const LeagueRun& run) {
  TossReport report;
  const LeagueLock lock(run.doorDirectory, run.wait);
  if (!lock.held()) return report;
  report.locked = true;
  LeagueState state = readLeagueState(run.doorDirectory);
  refuseInsecure(run, report);
  const auto keyOf = [&](const FtnAddress& a) -> const PublicKey* {
    return a == run.config.hub ? &run.config.hubKey : nullptr;
  };
  const Arrival* newest = nullptr;
  const std::vector<Arrival> passed = arrivals(run, report, PacketKind::table, keyOf);
  for (const Arrival& a : passed) {
    if (a.packet.sequence <= state.tableTaken) {
      moveAside(run, report, a.file, replayText(a.packet.sequence, state.tableTaken));
    } else if (monthOrder(a.packet.month) < monthOrder(state.tableMonth)) {
      moveAside(run, report, a.file,
                "its table is of the month " + a.packet.month + ", before " + state.tableMonth);
    } else {
      state.tableTaken = a.packet.sequence;
      state.tableMonth = a.packet.month;
      newest = &a;
    }
  }
  if (newest == nullptr) return report;
  const Packet& table = newest->packet;
  writeLeagueBulletins(table, run.config.colourBulletin, run.config.monoBulletin);
  // Kept byte for byte as the hub signed it; a packet that passed has whole CR LF lines.
  replaceOwnFile((run.doorDirectory / kLeagueTableName).string(), *crLfLines(newest->bytes));
  writeLeagueState(run.doorDirectory, state);
  report.tableWritten = true;
  for (const Arrival& a : passed) {
    if (&a == newest || !fs::exists(a.file)) continue;
    taken(report, a, "taken, then replaced by the newer table " + std::to_string(table.sequence));
  }
  taken(report, *newest,
        "taken: table " + std::to_string(table.sequence) + " of " + table.month + ", " +
            std::to_string(table.rows.size()) + " players, bulletins written");
  return report;
}

}  // namespace nox
