// One visit's work on the player file with a full table: load, admit, rank
// and save (under the lock, with the re-read and the synced replace), then
// both bulletins. Prints the time per visit and the peak memory.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial_driver.h"
#include "records/records.h"
#include "tests/support/temp_dir.h"

namespace {

using Micros = std::chrono::duration<double, std::micro>;

// The name is relative, so the file lands in the current directory; main makes the temporary
// directory before calling this. The champion's row comes first, dated today, then the fifty
// player rows.
void writeFullTable() {
  std::ofstream out("nox.dat", std::ios::binary);
  out << "\"CHAMP ONE\",\"" << nox::SystemClock().dateText() << "\",\" 5250\"\r\n";
  // The scores climb from 37 to 1850 in steps of 37, so no two players tie and none reaches the
  // champion's 5250.
  for (int i = 1; i <= 50; ++i) {
    out << "\"PLAYER NUMBER " << i << "\",\"01-01-1990\",\" " << (i * 37) % 5000 << "\"\r\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int visits = argc > 1 ? std::atoi(argv[1]) : 300;
  const nox::testing::TempDir dir;
  writeFullTable();

  auto console = nox::makeHostConsole();
  auto serial = nox::makeHostSerialDriver();
  nox::SystemClock clock;
  std::vector<double> save, bulletins;
  for (int v = 0; v < visits; ++v) {
    nox::Records r(*console, *serial, clock);
    // Visit 0 is player number 1, visit 49 is number 50 and visit 50 is number 1 again, so the
    // visits go round the fifty numbers in the table.
    r.state.userName = "player number " + std::to_string(v % 50 + 1);
    r.state.playLimit = "U";
    r.state.colorBulletinPath = "nox.ans";
    r.state.monoBulletinPath = "nox.asc";
    // Building the records and setting the paths stays outside the timed part. t1 both ends the
    // first figure and begins the second.
    const auto t0 = std::chrono::steady_clock::now();
    nox::loadPlayerFile(r);
    nox::admitPlayer(r);
    // The change runs from -3 to 3 and adds up to zero over seven visits in a row.
    r.player.score += v % 7 - 3;
    nox::rankPlayers(r.table);
    nox::saveRecords(r);
    const auto t1 = std::chrono::steady_clock::now();
    nox::writeBulletins(r);
    const auto t2 = std::chrono::steady_clock::now();
    save.push_back(Micros(t1 - t0).count());
    bulletins.push_back(Micros(t2 - t1).count());
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("visits: %d, table: 51 rows\n", visits);
  std::printf("load+admit+rank+save per visit: median %.0f us, worst %.0f us\n",
              nox::bench::median(save), *std::max_element(save.begin(), save.end()));
  std::printf("both bulletins per visit:       median %.0f us\n", nox::bench::median(bulletins));
  std::printf("peak memory (max RSS): %ld KiB\n", usage.ru_maxrss);
  return 0;
}
