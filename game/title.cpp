#include "base/text_rules.h"
#include "game/art.h"
#include "game/player_screens.h"
#include "game/score_board.h"
#include "game/screens.h"
#include "records/money.h"
#include "session/input.h"

namespace nox {

namespace {

using namespace paint;

constexpr std::string_view kRule = "________________________________";  // 32

void titleScreens(Game& g) {
  if (g.state.graphics == Graphics::colour) {
    clearBoth(g);
    drawRows(g, colourTitleArt());
  } else {
    drawRows(g, monoTitleArt());
  }
  drawRow(g, line({at(28, white("V e r s i o n   3 . 0"))}));
  pausePrompt(g);
  clearBoth(g);
  sendLine(g);
  drawRows(g, emblemArt());
  pausePrompt(g);
}

// A heading between red arrows, the red rule and a blank line.
void statisticsHeading(Game& g, std::string_view title, int closeColumn) {
  clearBoth(g);
  sendLine(g);
  drawRow(g, line({at(25, red(">")), at(27, white(title)), at(closeColumn, red("<"))}));
  drawRow(g, line({at(21, red(kRule))}));
  sendLine(g);
}

void statisticsFooter(Game& g) {
  sendLine(g);
  drawRow(g, line({at(21, red(kRule))}));
  sendLine(g);
  sendLine(g);
  pausePrompt(g);
}

// Names, money and dates: texts of the records, in code page bytes.
void sendWhiteAt(Game& g, int column, std::string_view text) {
  drawRow(g, line({at(column, pcBytes(white(text)))}));
}

}  // namespace

void titleSequence(Game& g) {
  titleScreens(g);
  monthRollover(g);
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
  statisticsHeading(g, "Last Months Nox Champion", 52);
  sendWhiteAt(g, 21, champion.name + " with " + formatMoney(champion.score));
  statisticsFooter(g);

  statisticsHeading(g, "Your Nox Statistics", 47);
  sendWhiteAt(g, 23, g.player.name);
  sendWhiteAt(g, 23, "Nox Bucks = " + formatMoney(numberText(g.player.score)));
  const std::string& last = g.player.previousDate;
  sendWhiteAt(g, 23, "Last played " + (last.empty() ? std::string("Today !!!") : last));
  statisticsFooter(g);
}

Step mainMenu(Game& g) {
  for (;;) {
    clearBoth(g);
    drawRows(g, mainMenuArt());
    sendLine(g);
    drawFragments(g, line({at(25, red("Enter")), at(31, white("#")), white(" of your choice: ")}));
    const std::string answer = readKey(g).text;
    if (answer == "1") return Step::intro;
    if (answer == "2") showScoreBoard(g);
    if (answer == "3") showInstructions(g);
    if (answer == "4") quitGame(g);
  }
}

Step showIntro(Game& g) {
  clearBoth(g);
  sendLine(g);
  drawRows(g, kapowArt());
  drawRows(g, introTextArt());
  pausePrompt(g);
  return Step::computerMenu;
}

Step computerMenu(Game& g) {
  clearBoth(g);
  drawRows(g, computerArt());
  sendLine(g);
  for (;;) {
    drawFragments(g, line({at(21, white("Jumpin Jeepers NOXMAN - What do you select? "))}));
    const std::string answer = readKey(g).text;
    if (answer.size() > 1) continue;
    const double choice = leadingNumber(answer);
    if (choice == 1) return Step::story;
    if (choice == 2) endOfDay(g);
  }
}

Step showStory(Game& g) {
  clearBoth(g);
  drawRows(g, skylineArt());
  drawRows(g, storyBoxArt());
  pausePrompt(g);
  return Step::encounter;
}

}  // namespace nox
