#include "base/text_rules.h"
#include "game/screens.h"
#include "records/money.h"
#include "session/output.h"

namespace nox {

void beatenByJoker(Game& g) {
  sendLine(g);
  sendLineIn(g, Colour::red, "  Holy Limp wrists NOXMAN! You have been beaten by the Joker!!!");
  sendLineIn(g, Colour::white, std::string(68, '*'));
  endVisit(g, exitBeaten);
}

void endOfDay(Game& g) {
  sendLine(g);
  sendLineIn(g, Colour::white, "                Stay tuned to the same Nox Channel tomorrow...");
  sendLine(g);
  send(g, Colour::white, "                You end today with ");
  sendLineIn(g, Colour::red, formatMoney(numberText(g.player.score)));
  endVisit(g, exitEndOfDay);
}

void quitGame(Game& g) {
  sendLine(g);
  sendLineIn(g, Colour::red, "You Quit...Transformation back to Ned Farrow complete !");
  endVisit(g, exitQuit);
}

}  // namespace nox
