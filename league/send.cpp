#include "league/league_key.h"
#include "league/league_run.h"
#include "league/league_state.h"
#include "league/outbound.h"

namespace nox {

std::string packetFileStem(const FtnAddress& a) {
  std::string stem =
      std::to_string(a.zone) + "-" + std::to_string(a.net) + "-" + std::to_string(a.node);
  if (a.point != 0) stem += "-" + std::to_string(a.point);
  return stem;
}

SendReport sendStandings(const LeagueRun& run, const std::function<Packet()>& readStandings) {
  SendReport report;
  const LeagueLock lock(run.doorDirectory, run.wait);
  if (!lock.held()) return report;
  report.locked = true;
  const LeagueKey key = LeagueKey::read(run.doorDirectory / kLeagueKeyName);
  LeagueState state = readLeagueState(run.doorDirectory);
  Packet packet = readStandings();
  packet.kind = PacketKind::standings;
  packet.from = run.config.address;
  packet.league = run.config.league;
  packet.board = run.config.board;
  packet.sequence = nextSequence(state, run.clock());
  const std::string prefix = "noxlg-" + packetFileStem(run.config.address) + "-";
  const Attached attached =
      attachFile(Outbound{run.config.outbound, run.config.address.zone}, run.config.hub,
                 prefix + std::to_string(packet.sequence) + kPacketEnding, prefix,
                 signedPacketLines(packet, key), {}, run.wait);
  report.players = packet.rows.size();
  report.sequence = packet.sequence;
  if (!attached.queued) return report;
  state.sent = packet.sequence;
  writeLeagueState(run.doorDirectory, state);
  report.queued = true;
  report.replaced = attached.replaced;
  report.file = attached.file;
  return report;
}

}  // namespace nox
