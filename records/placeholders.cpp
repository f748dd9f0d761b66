// Stand-ins until the records land; each is removed as its real one arrives.
#include "records/records.h"
#include "terminal/output.h"

namespace nox {

void loadPlayerFile(Records&) {}
void admitPlayer(Records&) {}
void monthRollover(Records&) {}
void saveRecords(Records&) {}
void rankPlayers(PlayerTable&) {}
void showScoreBoard(Records&) {}
void writeBulletins(Records&) {}
void errorTrap(Records& r, int errorNumber) {
  r.outLine = "Error " + std::to_string(errorNumber);
  sendLine(r);
  endVisit(r, exitFailure);
}
std::string formatMoney(std::string_view scoreText) { return "$" + std::string(scoreText); }

}  // namespace nox
