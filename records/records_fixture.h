#pragma once
// A Records object over fakes, working in a fresh directory of its own, with
// helpers to lay down and read back "nox.dat" byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/door_failure.h"
#include "records/records.h"
#include "session/output.h"
#include "tests/support/failure_of.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace nox {

using testing::bytesOf;
using testing::writeBytes;

// A text and a number, as in "P" 7 for "P7".
inline std::string withNumber(std::string_view text, long long number) {
  return std::string(text).append(std::to_string(number));
}

// The file text of the records, each as three quoted fields and CR LF.
inline std::string playerFileText(const std::vector<PlayerEntry>& records) {
  std::string text;
  for (const PlayerEntry& e : records) {
    text += "\"" + e.name + "\",\"" + e.lastPlayed + "\",\"" + e.scoreText + "\"\r\n";
  }
  return text;
}

using nox::testing::failureOf;

class RecordsTest : public ::testing::Test {
 protected:
  // Whole strings are moved in: GCC 12 at -O2 warns falsely on a short
  // literal assigned here (-Wrestrict).
  // Started with LOCAL, so a save writes no bulletin unless a test asks.
  RecordsTest() {
    r.state.commandLine = std::string("LOCAL");
    clock.date = std::string("03-15-1990");
    r.state.userName = std::string("JOHN SMITH");
    r.state.playLimit = std::string("O");
  }

  void givenFile(const std::vector<PlayerEntry>& records) {
    writeBytes("nox.dat", playerFileText(records));
  }
  // A champion of this month and the players after it.
  void givenPlayers(const std::vector<PlayerEntry>& players) {
    std::vector<PlayerEntry> records = {{"CHAMP ONE", "03-01-1990", " 5250"}};
    records.insert(records.end(), players.begin(), players.end());
    givenFile(records);
  }
  // count players named P1.. with falling scores.
  static std::vector<PlayerEntry> numberedPlayers(int count) {
    std::vector<PlayerEntry> players;
    for (int i = 1; i <= count; ++i) {
      players.push_back({withNumber("P", i), "03-01-1990", withNumber(" ", 10000 - i)});
    }
    return players;
  }
  // The caller's line with colour codes, as the tests of bytes want it.
  void openLine() {
    serial.serialOpen(1, 0, 0, 0, 0, flowBoth);
    enableAnsi(r);
  }

  testing::TempDir dir;
  testing::FakeConsole console;
  testing::FakeSerial serial;
  testing::FakeClock clock;
  Records r{console, serial, clock};
};

}  // namespace nox
