// The title, statistics, main menu, computer menu and action menu: keys,
// their order, and what a wrong key does.
#include "game/encounters.h"
#include "game/end_of_day.h"
#include "game/game_fixture.h"
#include "game/outcomes.h"

namespace nox::testing {
namespace {

constexpr std::string_view kClear = "\x1b[2J";
constexpr std::string_view kMenuPrompt = " of your choice: ";
constexpr std::string_view kComputerPrompt = "Jumpin Jeepers NOXMAN - What do you select? ";
constexpr std::string_view kWrongKey = "Not a proper selection! Try again!";

class MenusTest : public RemoteGameTest {
 protected:
  void arrive(std::initializer_list<std::string> chunks) {
    for (const std::string& c : chunks) fx.serial.arrive(c);
  }
};

TEST_F(MenusTest, TitleInColourClearsFirstInMonoDoesNot) {
  fx.state.graphics = Graphics::colour;
  EXPECT_EQ(runUntilEnd([&] { titleSequence(g); }), exitIdle);
  EXPECT_EQ(sent().substr(0, kClear.size()), kClear);
  EXPECT_NE(sent().find("\x1b[1;37;40m" + std::string(27, ' ') + "V e r s i o n   3 . 0\r\n"),
            std::string::npos);

  GameFixture mono;
  mono.session.minutesLeft = 999;
  mono.state.graphics = Graphics::mono;
  armTimerTrap(mono.session);
  mono.remoteCaller(false);
  EXPECT_EQ(runUntilEnd([&] { titleSequence(mono.game); }), exitIdle);
  const std::string box = std::string(25, ' ') + "*************************\r\n";
  EXPECT_EQ(mono.serial.sent.substr(0, 6 + box.size()), "\r\n\r\n\r\n" + box);
  EXPECT_EQ(mono.serial.sent.find('\x1b'), std::string::npos);
}

TEST_F(MenusTest, ChampionLineShowsTheNameAndMoney) {
  g.table.slot(1) = {"CAPED CRUSADER", "03-01-1990", 12345};
  g.player.previousDate = "";
  keys("\r");
  // The second pause is left unanswered: the screen stays as drawn.
  EXPECT_EQ(runUntilEnd([&] { showStatistics(g); }), exitIdle);
  EXPECT_NE(sent().find("\x1b[1;37;40m" + std::string(20, ' ') + "CAPED CRUSADER with $12,345\r\n"),
            std::string::npos);
}

// Names come from the drop file and nox.dat as code page bytes, not UTF-8.
TEST_F(MenusTest, NamesGoOutAsTheirCodePageBytes) {
  g.table.slot(1) = {"J\x81RGEN", "03-01-1990", 12345};
  g.player.name = "Al\xff";
  g.player.previousDate = "";
  keys("\r\r");
  showStatistics(g);
  EXPECT_NE(sent().find(std::string(20, ' ') + "J\x81RGEN with $12,345\r\n"), std::string::npos);
  EXPECT_NE(sent().find(std::string(22, ' ') + "Al\xff\r\n"), std::string::npos);
  EXPECT_EQ(row(5), std::string(22, ' ') + "Al\xff");
}

TEST_F(MenusTest, StatisticsScreenRows) {
  g.player.previousDate = "03-14-1990";
  g.player.score = 1000;
  keys("\r\r");
  showStatistics(g);
  EXPECT_EQ(row(2), std::string(24, ' ') + "> Your Nox Statistics <");
  EXPECT_EQ(row(3), std::string(20, ' ') + std::string(32, '_'));
  EXPECT_EQ(row(5), std::string(22, ' ') + "ROBIN HOOD");
  EXPECT_EQ(row(6), std::string(22, ' ') + "Nox Bucks = $1,000");
  EXPECT_EQ(row(7), std::string(22, ' ') + "Last played 03-14-1990");
  EXPECT_EQ(row(9), row(3));
  g.player.previousDate.clear();
  keys("\r\r");
  showStatistics(g);
  EXPECT_EQ(row(7), std::string(22, ' ') + "Last played Today !!!");
}

TEST_F(MenusTest, MainMenuRedrawsOnWrongAnswersAndQuitsOn4) {
  arrive({"5", "A", "\r", "44", "4"});
  EXPECT_EQ(playUntilEnd(Step::mainMenu), exitQuit);
  EXPECT_EQ(occurrences(sent(), kMenuPrompt), 5u);
  EXPECT_EQ(occurrences(sent(), kClear), 5u);
  EXPECT_EQ(occurrences(sent(), kWrongKey), 0u);
  EXPECT_NE(sent().find("\r\n\r\n\x1b[1;31;40mYou Quit...Transformation back to Ned Farrow "
                        "complete !\r\n"),
            std::string::npos);
  EXPECT_EQ(g.session.exitReason, exitQuit);
  EXPECT_EQ(g.player.score, 1000);
}

TEST_F(MenusTest, MainMenuScoreBoardAndInstructionsComeBackToAFreshMenu) {
  TempDir dir;
  dir.write("nox.txt", "\"Read me, caller\",15\r\n");
  arrive({"2", "\r", "3", "\r", "1"});
  EXPECT_EQ(runUntilEnd([&] { EXPECT_EQ(mainMenu(g), Step::intro); }), -1);
  EXPECT_EQ(occurrences(sent(), kMenuPrompt), 3u);
  const std::size_t board = sent().find("NOX Scores");
  const std::size_t help = sent().find("Read me, caller");
  ASSERT_NE(board, std::string::npos);
  ASSERT_NE(help, std::string::npos);
  EXPECT_LT(board, help);
  EXPECT_LT(sent().rfind(kMenuPrompt, help), sent().rfind(kMenuPrompt));
}

TEST_F(MenusTest, ComputerMenuRepeatsItsPromptUntil1Or2) {
  arrive({"3", "0", "A", "\r", "12", "1"});
  EXPECT_EQ(computerMenu(g), Step::story);
  EXPECT_EQ(occurrences(sent(), kComputerPrompt), 6u);
  EXPECT_EQ(occurrences(sent(), kClear), 1u) << "no redraw";

  arrive({"2"});
  EXPECT_EQ(runUntilEnd([&] { computerMenu(g); }), exitEndOfDay);
}

TEST_F(MenusTest, EndOfDayShowsTheScoreInMoney) {
  struct Case {
    std::int32_t score;
    std::string money;
  };
  for (const Case& c : {Case{1250, "$1,250"}, Case{0, "$0"}}) {
    fx.serial.sent.clear();
    g.player.score = c.score;
    EXPECT_EQ(runUntilEnd([&] { endOfDay(g); }), exitEndOfDay);
    EXPECT_EQ(sent(), "\r\n\x1b[1;37;40m" + std::string(16, ' ') +
                          "Stay tuned to the same Nox Channel tomorrow...\r\n\r\n\x1b[1;37;40m" +
                          std::string(16, ' ') + "You end today with \x1b[1;31;40m" + c.money +
                          "\r\n");
    EXPECT_EQ(g.player.score, c.score);
  }
}

TEST_F(MenusTest, ActionMenuLinesAndPromptByteForByte) {
  arrive({"Q"});
  EXPECT_EQ(actionMenu(g), Step::computerMenu);
  const std::string w = "\x1b[1;37;40m", r = "\x1b[1;31;40m";
  const std::string expected =
      w + std::string(77, '_') + "\r\n\r\n" + w + "  (" + r + "G" + w + ")et in Noxmobile  (" + r +
      "Y" + w + ")our Score  (" + r + "S" + w + ")end in Robin " + w + " (" + r + "C" + w +
      ")limb Wall\r\n" + w + "  (" + r + "N" + w + ")ox Copter (" + r + "F" + w +
      ")ight with Noxfists (" + r + "Q" + w + ")uit to main Noxmenu" + w + " (" + r + "W" + w +
      ")ager Noxbucks\r\n" + w + "  (" + r + "P" + w + ")ersue on Noxfoot (" + r + "U" + w +
      ")se Nox Bazooka\r\n" + w + "   ? Q\r\n";
  EXPECT_EQ(sent(), expected);
}

TEST_F(MenusTest, ActionKeysInEitherCaseStartTheirAction) {
  g.player.score = 1'000'000;
  for (const MenuKey& k : actionMenuKeys()) {
    if (k.choice != MenuChoice::action) continue;
    for (char key : {k.key, static_cast<char>(k.key - 'A' + 'a')}) {
      SCOPED_TRACE(std::string(1, key));
      fx.console.pressKeys(std::string(1, key) + "\r");
      EXPECT_EQ(actionMenu(g), Step::encounter);
      EXPECT_EQ(row(1), actionTable(k.kind).header);
    }
  }
  keys("q");
  EXPECT_EQ(actionMenu(g), Step::computerMenu);
}

TEST_F(MenusTest, WrongKeysBurstsAndScoreKeepTheTurn) {
  g.player.score = -250;
  arrive({"B", "\r", "GS", "Y", "y", "Q"});
  EXPECT_EQ(actionMenu(g), Step::computerMenu);
  EXPECT_EQ(occurrences(sent(), kWrongKey), 3u);
  EXPECT_EQ(occurrences(sent(), "   ? "), 6u);
  EXPECT_EQ(occurrences(sent(), kClear), 0u) << "no new encounter";
  EXPECT_EQ(
      occurrences(sent(), "\r\n\x1b[1;33;40mYour Noxscore is: \x1b[1;31;40m$\x1b[1;31;40m-250\r\n"),
      2u);
  EXPECT_EQ(g.player.score, -250);
}

TEST_F(MenusTest, ScoreLineHasABlankBeforeAPositiveNumber) {
  for (std::int32_t score : {1000, 0}) {
    g.player.score = score;
    showScore(g);
    EXPECT_EQ(row(fx.console.screen().cursorRow() - 1),
              "Your Noxscore is: $ " + std::to_string(score));
  }
}

TEST_F(MenusTest, QuitLeadsToTheComputerMenuAndBackThroughTheStory) {
  fx.random.queuePick(5, 40);
  fx.random.queuePick(8, 40);
  arrive({"q", "1", "\r"});
  EXPECT_EQ(playUntilEnd(Step::encounter), exitIdle);
  const std::size_t firstIntro = sent().find(encounterIntros()[4]);
  const std::size_t computer = sent().find(kComputerPrompt);
  const std::size_t story = sent().find("JOUSTING WITH THE JOKER!");
  const std::size_t secondIntro = sent().find(encounterIntros()[7]);
  ASSERT_NE(secondIntro, std::string::npos);
  EXPECT_LT(firstIntro, computer);
  EXPECT_LT(computer, story);
  EXPECT_LT(story, secondIntro);
}

}  // namespace
}  // namespace nox::testing
