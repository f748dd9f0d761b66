#pragma once
// The player file of a fresh directory of its own, named by its path (the
// working directory is never changed, so these tests may run in threads),
// with a visit's side as the game keeps it and helpers to lay down and read
// back "nox.dat" byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/door_failure.h"
#include "records/player_file.h"
#include "records/player_file_text.h"
#include "tests/support/failure_of.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace nox {

using nox::testing::failureOf;

// A text and a number, as in "P" 7 for "P7".
inline std::string withNumber(std::string_view text, long long number) {
  return std::string(text).append(std::to_string(number));
}

// The file text of the records, each as three quoted fields and CR LF.
inline std::string playerFileText(const std::vector<PlayerRecord>& records) {
  std::string text;
  for (const PlayerRecord& e : records) {
    text += "\"" + e.name + "\",\"" + e.lastPlayed + "\",\"" + e.scoreText + "\"\r\n";
  }
  return text;
}

// A row of the table as a file with these texts loads it.
inline PlayerEntry entryOf(const PlayerRecord& record) {
  return {record.name, record.lastPlayed, scoreOfText(record.scoreText)};
}

// One visit's records: its player file, the user and the limit it asks
// with, and what the file last returned, kept as the game keeps them.
struct VisitRecords {
  explicit VisitRecords(PlayerFile f) : file(std::move(f)) {}

  PlayerFile file;
  std::string userName = "JOHN SMITH";
  PlayLimit limit = PlayLimit::oncePerDay;
  std::optional<BulletinPaths> bulletins;  // none: as started with LOCAL
  PlayerTable table;
  CurrentPlayer player;

  void keep(LoadedTable loaded) {
    table = std::move(loaded.table);
    player = std::move(loaded.player);
  }
  void load() { keep(file.load(userName)); }
  Admission admit() {
    AdmissionResult result = file.admit(userName, limit);
    keep({std::move(result.table), std::move(result.player)});
    return result.admission;
  }
  void save() { table = file.save(userName, player, bulletins); }
};

class RecordsTest : public ::testing::Test {
 protected:
  RecordsTest() { clock.date = std::string("03-15-1990"); }

  // Another visit on the same door directory, as another node runs it.
  VisitRecords visit() { return VisitRecords(PlayerFile(dir.path(), clock, watch())); }

  std::string path(const std::string& name) const { return (dir.path() / name).string(); }
  void writeFile(const std::string& bytes) const { dir.write(kPlayerFileName, bytes); }
  std::string fileBytes() const { return dir.read(kPlayerFileName); }

  void givenFile(const std::vector<PlayerRecord>& records) { writeFile(playerFileText(records)); }
  // A champion of this month and the players after it.
  void givenPlayers(const std::vector<PlayerRecord>& players) {
    std::vector<PlayerRecord> records = {{"CHAMP ONE", "03-01-1990", " 5250"}};
    records.insert(records.end(), players.begin(), players.end());
    givenFile(records);
  }
  // count players named P1.. with falling scores.
  static std::vector<PlayerRecord> numberedPlayers(int count) {
    std::vector<PlayerRecord> players;
    for (int i = 1; i <= count; ++i) {
      players.push_back({withNumber("P", i), "03-01-1990", withNumber(" ", 10000 - i)});
    }
    return players;
  }

  testing::FreshDir dir;
  testing::FakeClock clock;
  // What the visit tells the player file.
  bool callerHasGone = false;
  std::function<void(const std::string&)> tellSysop;
  VisitRecords r = visit();

 private:
  VisitWatch watch() {
    return {[this] { return callerHasGone; },
            [this](const std::string& line) {
              if (tellSysop) tellSysop(line);
            }};
  }
};

}  // namespace nox
