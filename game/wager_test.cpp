// The wager: odds, the three amount tests in their order, the stake, the
// bonus number, the wheel and another bet.
#include <cmath>

#include "game/game_fixture.h"
#include "game/wager.h"

namespace nox::testing {
namespace {

constexpr std::string_view kTooMany = "You don't have that many NoxBucks!";
constexpr std::string_view kNotProper = "Not a proper bet!";
constexpr std::string_view kTooBig = "I said the maximum wager was $5000 Nox Brain!";
constexpr std::string_view kBetween = "I said between 1 and 3!";
constexpr std::string_view kOdds = "Nox Odds = ";
constexpr std::string_view kAnother = "Care to try another bet? (";

class WagerTest : public RemoteGameTest {
 protected:
  void odds(int n) { fx.random.queuePick(n, 3); }
  void wheel(int n) { fx.random.queuePick(n, 3); }
  // The amount line, the bonus key, Enter at the spin.
  void bet(std::string_view amount, std::string_view pick) {
    keys(amount);
    keys("\r");
    keys(pick);
    keys("\r");
  }
  void runWager() { EXPECT_EQ(wager(g), Step::encounter); }
  // The next question after the wager takes one key, not a line.
  void expectSingleKeys() {
    keys("yz");
    EXPECT_EQ(readKey(g.session).text, "Y");
  }
};

TEST_F(WagerTest, ScreenTextsAndAWinByteForByte) {
  odds(3);
  wheel(2);
  bet("100", "2");
  keys("N");
  runWager();
  const std::string y = "\x1b[1;33;40m", r = "\x1b[1;31;40m", w = "\x1b[1;37;40m";
  const std::string start = "\r\n" + y + "Nox Odds = " + r + " 3" + y + " to 1\r\n" + w +
                            "(Maximum Nox Bet is " + r + "$5000" + w + ")\r\n\r\n" + w +
                            "You have " + r + " 1000";
  EXPECT_EQ(sent().substr(0, start.size()), start);
  EXPECT_NE(sent().find(w + " Noxbucks. How many do you wish to wager? 100\r\n" + w +
                        "Pick a Nox Bonus Number between 1 and 3 ! 2\r\n\r\n" + y +
                        "Press return to spin Nox Bonus Wheel!!!!!!\r\n\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(sent().find("\r\n\r\n" + r + "You win" + w + " 300" + r + " Nox Bucks! \r\n\r\n" + w +
                        "Care to try another bet? (" + r + "Y" + w + ")es or (" + r + "N" + w +
                        ")o N\r\n\x1b[2J"),
            std::string::npos);
  EXPECT_EQ(g.player.score, 1300);
  expectSingleKeys();
}

TEST_F(WagerTest, AMissCostsTheStakeAndNamesTheWheel) {
  odds(2);
  wheel(2);
  bet("1000", "1");
  keys("N");
  runWager();
  EXPECT_NE(sent().find("\x1b[1;33;40mLost your Nox Boots on that one! Sorry! \x1b[1;37;40mThe "
                        "Number was \x1b[1;31;40m 2\r\n"),
            std::string::npos);
  EXPECT_EQ(g.player.score, 0) << "the whole score may be staked; the day goes on";
}

TEST_F(WagerTest, StakesFromTheAnswer) {
  struct Case {
    std::string_view answer;
    int stakeTimesOdds;  // at odds 2, a match
  };
  const Case cases[] = {
      {"", 0},      {"999.6", 2000}, {"999.5", 2000}, {"2.5", 4}, {"3.5", 8},
      {"  12", 24}, {"+7", 14},      {"12ab", 24},    {"abc", 0}, {"0", 0},
      {"-", 0},     {"-0", 0},       {"1.2.3", 2},    {".5", 0},  {"1e3", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer));
    g.player.score = 1000;
    odds(2);
    wheel(1);
    bet(c.answer, "1");
    keys("N");
    runWager();
    EXPECT_EQ(g.player.score, 1000 + c.stakeTimesOdds);
  }
}

// Below 0 is refused like a six-character answer: a negative stake would
// turn every miss into a gain.
TEST_F(WagerTest, AnAmountBelowZeroIsNotAProperBet) {
  for (std::string_view negative : {"-1", "-9999", "-0.4", " -5"}) {
    SCOPED_TRACE(std::string(negative));
    fx.serial.sent.clear();
    g.player.score = 1000;
    odds(1);
    odds(2);
    wheel(3);
    keys(negative);
    keys("\r\r");  // the amount, then the pause
    bet("", "1");
    keys("N");
    runWager();
    const std::string w = "\x1b[1;37;40m";
    const std::size_t message = sent().find(w + std::string(kNotProper) + "\r\n");
    ASSERT_NE(message, std::string::npos) << "in white, ended by sendLine";
    EXPECT_LT(message, sent().find("Press [", message));
    EXPECT_EQ(occurrences(sent(), kOdds), 2u);
    EXPECT_NE(sent().find("Nox Odds = \x1b[1;31;40m 2"), std::string::npos) << "new odds";
    EXPECT_EQ(g.player.score, 1000) << "the refused amount never reaches the score";
  }
}

TEST_F(WagerTest, MoreThanTheScoreIsRefusedWithTheSameOdds) {
  odds(3);
  wheel(1);
  keys("1000.4\r");
  bet("999.6", "1");
  keys("N");
  runWager();
  EXPECT_EQ(occurrences(sent(), kTooMany), 1u);
  EXPECT_EQ(occurrences(sent(), kOdds), 1u);
  EXPECT_EQ(g.player.score, 1000 + 3000);
}

TEST_F(WagerTest, TheScoreTestComesBeforeTheOthers) {
  g.player.score = 4000;
  odds(1);
  wheel(1);
  keys("5000\r");
  keys("999999\r");
  bet("", "1");
  keys("N");
  runWager();
  EXPECT_EQ(occurrences(sent(), kTooMany), 2u);
  EXPECT_EQ(occurrences(sent(), kNotProper), 0u);
  EXPECT_EQ(occurrences(sent(), kTooBig), 0u);
  EXPECT_EQ(occurrences(sent(), kOdds), 1u);
}

TEST_F(WagerTest, SixCharactersAreNotAProperBetAndDrawNewOdds) {
  g.player.score = 1'000'000;
  for (std::string_view six : {"123456", "000100", "   100"}) {
    fx.serial.sent.clear();
    odds(1);
    odds(2);
    wheel(1);
    keys(six);
    keys("\r\r");  // the amount, then the pause
    bet("", "1");
    keys("N");
    runWager();
    EXPECT_EQ(occurrences(sent(), kNotProper), 1u) << six;
    EXPECT_EQ(occurrences(sent(), kOdds), 2u);
    EXPECT_NE(sent().find("Nox Odds = \x1b[1;31;40m 2"), std::string::npos);
    const std::size_t message = sent().find(kNotProper);
    EXPECT_LT(message, sent().find("Press [", message));
  }
}

TEST_F(WagerTest, FiveDigitsAboveTheMaximumAskAgainWithTheSameOdds) {
  g.player.score = 100'000;
  odds(2);
  wheel(1);
  keys("60000\r\r");  // the amount, then the pause
  bet("5000", "1");
  keys("N");
  runWager();
  const std::size_t message = sent().find(kTooBig);
  ASSERT_NE(message, std::string::npos);
  EXPECT_EQ(sent().substr(message + kTooBig.size(), 2), "\r\n") << "the pause ends the line";
  EXPECT_EQ(occurrences(sent(), kOdds), 1u);
  EXPECT_EQ(g.player.score, 110'000);
}

TEST_F(WagerTest, OnlyOneTwoAndThreePassAsTheBonusNumber) {
  odds(1);
  wheel(3);
  keys("10\r");
  keys("04A9");
  keys("\r");
  keys("3\r");
  keys("N");
  runWager();
  EXPECT_EQ(occurrences(sent(), kBetween), 5u);
  EXPECT_EQ(g.player.score, 1010);
  for (char pick : {'1', '2'}) {
    odds(1);
    wheel(pick - '0');
    bet("10", std::string(1, pick));
    keys("N");
    runWager();
  }
  EXPECT_EQ(g.player.score, 1030);
}

TEST_F(WagerTest, AnotherBetAsksUntilYOrN) {
  odds(1);
  wheel(1);
  odds(2);
  wheel(1);
  bet("10", "1");
  keys("X");
  keys("\r");
  keys("Y");
  bet("10", "1");
  keys("n");
  runWager();
  EXPECT_EQ(occurrences(sent(), kAnother), 4u);
  EXPECT_EQ(occurrences(sent(), kOdds), 2u);
  EXPECT_EQ(g.player.score, 1000 + 10 + 20);
}

TEST_F(WagerTest, TheVisitEndingAtTheAmountLeavesSingleKeyMode) {
  odds(1);
  EXPECT_EQ(runUntilEnd([&] { wager(g); }), exitIdle);
  expectSingleKeys();
}

TEST_F(WagerTest, EveryPickMatchesTheWheelOneTimeInThree) {
  constexpr int kBets = 3000;
  for (char pick : {'1', '2', '3'}) {
    fx.serial.sent.clear();
    for (int i = 0; i < kBets; ++i) {
      bet("", std::string(1, pick));
      keys(i + 1 < kBets ? "Y" : "N");
    }
    runWager();
    const double wins = double(occurrences(sent(), "You win"));
    EXPECT_NEAR(wins, kBets / 3.0, 5 * std::sqrt(kBets * (1.0 / 3) * (2.0 / 3))) << pick;
  }
}

}  // namespace
}  // namespace nox::testing
