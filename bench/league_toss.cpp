// The hub's toss with every member's packet waiting: signatures checked,
// 50 players a board merged and ranked, league.dat and both bulletins
// written, and the table queued for every member. Each size runs in a
// process of its own, so that its peak memory is its own.
//   bench_league_toss [ROUNDS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/clock.h"
#include "bench/figures.h"
#include "league/league_config.h"
#include "league/league_key.h"
#include "league/league_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Millis = std::chrono::duration<double, std::milli>;

constexpr int kPlayers = 50;

nox::FtnAddress memberAddress(int n) {
  return nox::FtnAddress{2, 250 + n / 1000, n % 1000 + 1, 0};
}

struct Hub {
  fs::path dir;
  std::vector<nox::LeagueKey> keys;
};

Hub makeHub(const fs::path& root, int boards) {
  Hub hub{root / "hub", {}};
  for (const char* sub : {"out", "in", "insecure"}) fs::create_directories(hub.dir / sub);
  nox::LeagueKey::create(hub.dir / nox::kLeagueKeyName);
  std::string cfg =
      "league = Bench League\nboard = Hub\naddress = 2:249/0\nhub = 2:249/0\noutbound = out\n"
      "inbound = in\ninsecure inbound = insecure\ncolour bulletin = league.ans\n"
      "mono bulletin = league.asc\n";
  for (int n = 0; n < boards; ++n) {
    hub.keys.push_back(nox::LeagueKey::create(root / ("member" + std::to_string(n) + ".key")));
    cfg += "member = " + nox::ftnAddressText(memberAddress(n)) + " " +
           nox::publicKeyText(hub.keys.back().publicKey()) + " Board number " + std::to_string(n) +
           "\n";
  }
  nox::testing::writeBytes(hub.dir / nox::kLeagueConfigName, cfg);
  return hub;
}

void deliverPackets(const Hub& hub, int round, const std::string& today) {
  for (std::size_t n = 0; n < hub.keys.size(); ++n) {
    nox::Packet p;
    p.from = memberAddress(static_cast<int>(n));
    p.league = "Bench League";
    p.board = "Board number " + std::to_string(n);
    p.month = nox::monthOfDate(today);
    p.sequence = static_cast<std::uint64_t>(round) + 1;
    for (int i = 0; i < kPlayers; ++i) {
      p.rows.push_back({{},
                        {},
                        "PLAYER " + std::to_string(i) + " OF BOARD " + std::to_string(n),
                        today,
                        (i * 7919 + static_cast<int>(n) * 104729 + round) % 100000});
    }
    nox::testing::writeBytes(
        hub.dir / "in" / ("p" + std::to_string(n) + "-" + std::to_string(round) + ".nxl"),
        nox::testing::joinedLines(nox::signedPacketLines(p, hub.keys[n]), "\r\n"));
  }
}

// One size: the median toss of its rounds and the process's peak memory.
void measure(int boards, int rounds) {
  const nox::testing::FreshDir temp;
  const Hub hub = makeHub(temp.path(), boards);
  nox::SystemClock clock;
  const std::string today = clock.dateText();
  const nox::LeagueConfig config = nox::usableConfig(nox::readLeagueSetup(hub.dir, "unused"));
  std::vector<double> tosses;
  int taken = 0;
  for (int round = 0; round < rounds; ++round) {
    deliverPackets(hub, round, today);
    const auto t0 = std::chrono::steady_clock::now();
    const nox::TossReport r =
        nox::tossAtHub(nox::LeagueRun{config, hub.dir, today, nox::patientWait(clock, 0)},
                       [] { return std::nullopt; });
    tosses.push_back(Millis(std::chrono::steady_clock::now() - t0).count());
    taken = r.taken;
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "%5d boards %6d players: toss %8.1f ms (median of %d), %4d taken, peak %6.1f MiB, "
      "league.dat %7.0f KiB\n",
      boards, boards * kPlayers, nox::bench::median(tosses), rounds, taken,
      static_cast<double>(usage.ru_maxrss) / 1024.0,
      static_cast<double>(fs::file_size(hub.dir / "league.dat")) / 1024.0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  for (const int boards : {25, 50, 100, 250}) {
    const pid_t child = ::fork();
    if (child == 0) {
      measure(boards, rounds);
      std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}
