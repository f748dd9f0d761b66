#include "game/end_of_day.h"

#include "base/text_rules.h"
#include "records/money.h"
#include "records/player_table.h"
#include "session/output.h"
#include "session/session.h"

namespace nox {

void beatenByJoker(Game& g) {
  sendLine(g.session);
  sendLineIn(g.session, Colour::red,
             "  Holy Limp wrists NOXMAN! You have been beaten by the Joker!!!");
  sendLineIn(g.session, Colour::white, std::string(68, '*'));
  endVisit(g.session, exitBeaten);
}

void endOfDay(Game& g) {
  sendLine(g.session);
  sendLineIn(g.session, Colour::white,
             "                Stay tuned to the same Nox Channel tomorrow...");
  sendLine(g.session);
  send(g.session, Colour::white, "                You end today with ");
  sendLineIn(g.session, Colour::red, formatMoney(numberText(g.player.score)));
  endVisit(g.session, exitEndOfDay);
}

void quitGame(Game& g) {
  sendLine(g.session);
  sendLineIn(g.session, Colour::red, "You Quit...Transformation back to Ned Farrow complete !");
  endVisit(g.session, exitQuit);
}

}  // namespace nox
