#pragma once
// A hub and its members, each a door directory of its own under one
// temporary directory, with keys, league.cfg and the mailer's folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "league/league_config.h"
#include "league/league_key.h"
#include "league/league_run.h"
#include "league/packet.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace nox::testing {

struct Board {
  std::string name;
  FtnAddress address;
  std::filesystem::path dir;
};

// Public, so that tables of cases can build their packets with it.
class LeagueTest : public ::testing::Test {
 public:
  LeagueTest() {
    for (Board* b : boards()) {
      b->dir = temp.path() / b->name;
      for (const char* sub : {"out", "in", "insecure"}) {
        std::filesystem::create_directories(b->dir / sub);
      }
      keys.emplace(b->name, LeagueKey::create(b->dir / kLeagueKeyName));
    }
    writeConfigs();
  }

  std::vector<Board*> boards() {
    std::vector<Board*> all = {&hub};
    for (Board& m : members) all.push_back(&m);
    return all;
  }

  std::string configText(const Board& board, const std::string& extra = {}) const {
    std::string text = "league = Test League\nboard = " + board.name +
                       "\naddress = " + ftnAddressText(board.address) +
                       "\nhub = " + ftnAddressText(hub.address) +
                       "\noutbound = out\ninbound = in\ninsecure inbound = insecure\n"
                       "colour bulletin = league.ans\nmono bulletin = league.asc\n";
    if (&board == &hub) {
      for (const Board& m : members) {
        text += "member = " + ftnAddressText(m.address) + " " +
                publicKeyText(keys.at(m.name).publicKey()) + " " + m.name + "\n";
      }
    } else {
      text += "hub key = " + publicKeyText(keys.at(hub.name).publicKey()) + "\n";
    }
    return text + extra;
  }

  void writeConfigs() {
    for (Board* b : boards()) writeBytes(b->dir / kLeagueConfigName, configText(*b));
  }

  LeagueConfig config(const Board& board) const {
    return usableConfig(readLeagueSetup(board.dir, "unused"));
  }

  LeagueRun run(const Board& board, const LeagueConfig& c) {
    return LeagueRun{c, board.dir, clock.date, patientWait(clock, 0)};
  }

  Packet standings(const Board& board, std::uint64_t sequence,
                   const std::vector<LeagueRow>& rows) const {
    Packet p;
    p.from = board.address;
    p.league = "Test League";
    p.board = board.name;
    p.month = monthOfDate(clock.date);
    p.sequence = sequence;
    p.rows = rows;
    return p;
  }

  std::string signedText(const Packet& packet, const LeagueKey& key) const {
    return joinedLines(signedPacketLines(packet, key), "\r\n");
  }
  std::string signedBy(const Board& board, const Packet& packet) const {
    return signedText(packet, keys.at(board.name));
  }

  static void deliver(const Board& to, const std::string& name, const std::string& bytes,
                      const char* folder = "in") {
    writeBytes(to.dir / folder / name, bytes);
  }

  static std::vector<std::string> filesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  FreshDir temp;
  FakeClock clock;
  Board hub{"Hub", {2, 250, 0, 0}, {}};
  std::vector<Board> members = {{"Batcave", {2, 250, 1, 0}, {}}, {"Gotham", {2, 250, 2, 0}, {}}};
  std::map<std::string, LeagueKey> keys;
};

inline LeagueRow player(std::string name, std::int32_t score, std::string date = "03-14-1990") {
  LeagueRow row;
  row.name = std::move(name);
  row.date = std::move(date);
  row.score = score;
  return row;
}

}  // namespace nox::testing
