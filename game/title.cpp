#include "game/title.h"

#include "base/text_rules.h"
#include "game/encounters.h"
#include "game/end_of_day.h"
#include "game/instructions.h"
#include "game/player_screens.h"
#include "game/score_board.h"
#include "game/story_art.h"
#include "game/title_art.h"
#include "records/money.h"
#include "records/player_table.h"
#include "session/input.h"
#include "session/session.h"

namespace nox {

namespace {

using namespace paint;

constexpr std::string_view kRule = "________________________________";  // 32

void titleScreens(Session& s) {
  if (s.state.graphics == Graphics::colour) {
    clearBoth(s);
    drawRows(s, colourTitleArt());
  } else {
    drawRows(s, monoTitleArt());
  }
  drawRow(s, line({at(28, white("V e r s i o n   3 . 0"))}));
  pausePrompt(s);
  clearBoth(s);
  sendLine(s);
  drawRows(s, emblemArt());
  pausePrompt(s);
}

// A heading between red arrows, the red rule and a blank line.
void statisticsHeading(Session& s, std::string_view title, int closeColumn) {
  clearBoth(s);
  sendLine(s);
  drawRow(s, line({at(25, red(">")), at(27, white(title)), at(closeColumn, red("<"))}));
  drawRow(s, line({at(21, red(kRule))}));
  sendLine(s);
}

void statisticsFooter(Session& s) {
  sendLine(s);
  drawRow(s, line({at(21, red(kRule))}));
  sendLine(s);
  sendLine(s);
  pausePrompt(s);
}

// Names, money and dates: texts of the records, in code page bytes.
void sendWhiteAt(Session& s, int column, std::string_view text) {
  drawRow(s, line({at(column, pcBytes(white(text)))}));
}

}  // namespace

void titleSequence(Game& g) {
  titleScreens(g.session);
  admitPlayer(g);
  showStatistics(g);
  playFrom(g, Step::mainMenu);
}

void playFrom(Game& g, Step next) {
  for (;;) {
    switch (next) {
      case Step::mainMenu:
        next = mainMenu(g);
        break;
      case Step::intro:
        next = showIntro(g);
        break;
      case Step::computerMenu:
        next = computerMenu(g);
        break;
      case Step::story:
        next = showStory(g);
        break;
      case Step::encounter:
        next = nextEncounter(g);
        break;
      case Step::actionMenu:
        next = actionMenu(g);
        break;
    }
  }
}

void showStatistics(Game& g) {
  const PlayerEntry& champion = g.table.slot(1);
  statisticsHeading(g.session, "Last Months Nox Champion", 52);
  sendWhiteAt(g.session, 21, champion.name + " with " + formatMoney(champion.score));
  statisticsFooter(g.session);

  statisticsHeading(g.session, "Your Nox Statistics", 47);
  sendWhiteAt(g.session, 23, g.player.name);
  sendWhiteAt(g.session, 23, "Nox Bucks = " + formatMoney(numberText(g.player.score)));
  const std::string& last = g.player.previousDate;
  sendWhiteAt(g.session, 23, "Last played " + (last.empty() ? std::string("Today !!!") : last));
  statisticsFooter(g.session);
}

Step mainMenu(Game& g) {
  for (;;) {
    clearBoth(g.session);
    drawRows(g.session, mainMenuArt());
    sendLine(g.session);
    drawFragments(g.session,
                  line({at(25, red("Enter")), at(31, white("#")), white(" of your choice: ")}));
    const std::string answer = readKey(g.session).text;
    if (answer == "1") return Step::intro;
    if (answer == "2") showScoreBoard(g);
    if (answer == "3") showInstructions(g);
    if (answer == "4") quitGame(g);
  }
}

Step showIntro(Game& g) {
  clearBoth(g.session);
  sendLine(g.session);
  drawRows(g.session, kapowArt());
  drawRows(g.session, introTextArt());
  pausePrompt(g.session);
  return Step::computerMenu;
}

Step computerMenu(Game& g) {
  clearBoth(g.session);
  drawRows(g.session, computerArt());
  sendLine(g.session);
  for (;;) {
    drawFragments(g.session, line({at(21, white("Jumpin Jeepers NOXMAN - What do you select? "))}));
    const std::string answer = readKey(g.session).text;
    if (answer.size() > 1) continue;
    const double choice = leadingNumber(answer);
    if (choice == 1) return Step::story;
    if (choice == 2) endOfDay(g);
  }
}

Step showStory(Game& g) {
  clearBoth(g.session);
  drawRows(g.session, skylineArt());
  drawRows(g.session, storyBoxArt());
  pausePrompt(g.session);
  return Step::encounter;
}

}  // namespace nox
