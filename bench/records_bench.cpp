// One visit's work on the player file with a full table, timed step by step:
// the start-up's load, the admission, and the full save (nox.dat re-read and
// written under the lock, then both bulletins under the same hold). Once with
// saves renamed over the old files, once rewritten in place, as in a door
// directory the door's user may not write (that needs root, to run the
// visits as another user). Prints medians and the peak memory.
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "bench/figures.h"
#include "records/player_file.h"
#include "tests/support/temp_dir.h"

namespace {

using Micros = std::chrono::duration<double, std::micro>;

constexpr uid_t kBbsUser = 4100;
constexpr uid_t kDoorUser = 4200;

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

void runVisits(const char* how, int visits) {
  nox::SystemClock clock;
  const nox::BulletinPaths bulletins{"nox.ans", "nox.asc"};
  std::vector<double> load, admit, save;
  for (int v = 0; v < visits; ++v) {
    nox::PlayerFile file({}, clock);
    const std::string userName = "player number " + std::to_string(v % 50 + 1);
    const auto t0 = std::chrono::steady_clock::now();
    (void)file.load(userName);
    const auto t1 = std::chrono::steady_clock::now();
    nox::CurrentPlayer player = file.admit(userName, nox::PlayLimit::unlimited).player;
    const auto t2 = std::chrono::steady_clock::now();
    // Scores of one digit more and one less by turns: the files grow and
    // shrink. Never 0: the next admission would reset it.
    player.score = v % 2 == 0 ? player.score * 10 + 7 : std::max(player.score / 10, 1);
    (void)file.save(userName, player, bulletins);
    const auto t3 = std::chrono::steady_clock::now();
    load.push_back(Micros(t1 - t0).count());
    admit.push_back(Micros(t2 - t1).count());
    save.push_back(Micros(t3 - t2).count());
  }
  std::printf(
      "%-9s start-up load median %5.0f us | admission median %5.0f us | "
      "full save (nox.dat, both bulletins) median %6.0f us, worst %6.0f us\n",
      how, nox::bench::median(load), nox::bench::median(admit), nox::bench::median(save),
      *std::max_element(save.begin(), save.end()));
  std::fflush(stdout);
}

// The same visits as the door's user in a directory of the BBS's that only
// the BBS may write: every save is made in place.
void runVisitsInPlace(int visits) {
  if (::geteuid() != 0) {
    std::printf("in place: not measured, running the visits as another user needs root\n");
    return;
  }
  nox::testing::TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  writeFullTable();
  for (const char* name : {"nox.dat", "nox.ans", "nox.asc"}) {
    if (!std::filesystem::exists(name)) std::ofstream(name) << "old\r\n";
    if (::chown(name, kBbsUser, kBbsUser) != 0 || ::chmod(name, 0664) != 0) std::exit(1);
  }
  if (::chown(".", kBbsUser, kBbsUser) != 0 || ::chmod(".", 0755) != 0) std::exit(1);
  const pid_t child = ::fork();
  if (child == 0) {
    const gid_t groups[] = {kBbsUser};
    if (::setgroups(1, groups) != 0 || ::setresgid(kDoorUser, kDoorUser, kDoorUser) != 0 ||
        ::setresuid(kDoorUser, kDoorUser, kDoorUser) != 0) {
      ::_exit(1);
    }
    runVisits("in place:", visits);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("in place: failed\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int visits = argc > 1 ? std::atoi(argv[1]) : 300;
  std::printf("visits: %d, table: 51 rows\n", visits);
  {
    const nox::testing::TempDir dir;
    writeFullTable();
    runVisits("renamed:", visits);
  }
  runVisitsInPlace(visits);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory (max RSS): %ld KiB\n", usage.ru_maxrss);
  return 0;
}
