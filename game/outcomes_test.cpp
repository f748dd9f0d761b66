// Playing an action: the outcome line, the score arithmetic, the beaten end,
// and the draws over many plays.
#include <cmath>
#include <limits>
#include <map>

#include "game/encounters.h"
#include "game/game_fixture.h"
#include "game/outcomes.h"

namespace nox::testing {
namespace {

constexpr std::string_view kPause = "Press [";
constexpr std::string_view kBeaten =
    "  Holy Limp wrists NOXMAN! You have been beaten by the Joker!!!";

class OutcomesTest : public GameTest {
 protected:
  // Plays one action with its row chosen; returns the exit reason, or -1 when the game goes on.
  int play(ActionKind kind, int row) {
    fx.random.queuePick(row, 20);
    keys("\r");
    return runUntilEnd([&] { EXPECT_EQ(runAction(g, kind), Step::encounter); });
  }
};

TEST_F(OutcomesTest, ScreenShowsHeaderUnderlineAndTheRowInItsColour) {
  fx.remoteCaller();
  EXPECT_EQ(play(ActionKind::getInNoxmobile, 3), -1);
  const ActionTable& t = actionTable(ActionKind::getInNoxmobile);
  EXPECT_EQ(row(1), t.header);
  EXPECT_EQ(row(2), std::string(74, '_'));
  EXPECT_EQ(row(5), t.rows[2].text);
  EXPECT_EQ(fx.console.screen().attributeAt(5, 1) & 0x0F, 11) << "a cyan loss";
  EXPECT_EQ(fx.serial.sent.substr(0, 4), "\x1b[2J");
  EXPECT_NE(fx.serial.sent.find("\x1b[1;36;40m" + std::string(t.rows[2].text) + "\r\n"),
            std::string::npos);
  EXPECT_EQ(g.player.score, 950);
}

TEST_F(OutcomesTest, ALossToExactlyZeroIsBeatenAtOnceOneMoreGoesOn) {
  // Row 3 of the Noxmobile table loses 50.
  struct Case {
    std::int32_t before;
    int reason;
    std::int32_t after;
  };
  for (const Case& c : {Case{50, exitBeaten, 0}, Case{51, -1, 1}, Case{0, exitBeaten, -50},
                        Case{-300, exitBeaten, -350}}) {
    SCOPED_TRACE(c.before);
    fx.console.screen().clearWindow();
    g.player.score = c.before;
    EXPECT_EQ(play(ActionKind::getInNoxmobile, 3), c.reason);
    EXPECT_EQ(g.player.score, c.after);
    const std::string shown = screenText();
    if (c.reason == exitBeaten) {
      EXPECT_EQ(row(6), "");
      EXPECT_EQ(row(7), kBeaten);
      EXPECT_EQ(row(8), std::string(68, '*'));
      EXPECT_EQ(shown.find(kPause), std::string::npos) << "no pause before the beaten lines";
      EXPECT_EQ(g.session.exitReason, exitBeaten);
    } else {
      EXPECT_NE(shown.find(kPause), std::string::npos);
    }
  }
}

TEST_F(OutcomesTest, AnyWinGoesOnWhateverTheScore) {
  // Row 1 of the Robin table wins 1000.
  for (std::int32_t before : {-5000, 0, 2'000'000'000}) {
    g.player.score = before;
    EXPECT_EQ(play(ActionKind::sendInRobin, 1), -1);
    EXPECT_EQ(g.player.score, before + 1000);
  }
}

TEST_F(OutcomesTest, ScoreHeldAtTheEndsOfThe32BitRange) {
  constexpr auto highest = std::numeric_limits<std::int32_t>::max();
  g.player.score = highest - 10;
  EXPECT_EQ(play(ActionKind::sendInRobin, 1), -1);
  EXPECT_EQ(g.player.score, highest);
  g.player.score = std::numeric_limits<std::int32_t>::min() + 5;
  changeScore(g, -100);
  EXPECT_EQ(g.player.score, std::numeric_limits<std::int32_t>::min());
}

// Over many plays with a seeded generator each row comes up equally often
// and the average change per play is the table's sum over 20.
TEST_F(OutcomesTest, ManyPlaysDrawEveryRowAndAverageTheSumOver20) {
  constexpr int kPlays = 20'000;
  for (const ActionTable& t : actionTables()) {
    SCOPED_TRACE(t.key);
    std::map<std::string, int> rowOf;
    double sum = 0, squares = 0;
    for (std::size_t r = 0; r < 20; ++r) {
      rowOf[std::string(t.rows[r].text)] = static_cast<int>(r);
      sum += t.rows[r].amount;
      squares += double(t.rows[r].amount) * t.rows[r].amount;
    }
    const double mean = sum / 20;
    const double sd = std::sqrt(squares / 20 - mean * mean);
    std::array<int, 20> seen{};
    g.player.score = 1'000'000'000;
    const std::int32_t start = g.player.score;
    for (int i = 0; i < kPlays; ++i) {
      keys("\r");
      runAction(g, t.kind);
      const auto found = rowOf.find(row(5));
      ASSERT_NE(found, rowOf.end()) << row(5);
      ++seen[static_cast<std::size_t>(found->second)];
    }
    const double average = double(g.player.score - start) / kPlays;
    // Five standard errors: a sound generator fails this about once in two million runs.
    EXPECT_NEAR(average, mean, 5 * sd / std::sqrt(double(kPlays)));
    const double expected = kPlays / 20.0;
    const double spread = std::sqrt(kPlays * (1.0 / 20) * (19.0 / 20));
    for (int n : seen) EXPECT_NEAR(n, expected, 5 * spread);
  }
}

TEST_F(OutcomesTest, ManyTurnsDrawEveryIntroAndRepeatsHappen) {
  constexpr int kTurns = 40'000;
  std::map<std::string, int> introOf;
  for (std::size_t i = 0; i < kEncounterCount; ++i)
    introOf[std::string(encounterIntros()[i])] = int(i);
  std::array<int, kEncounterCount> seen{};
  int repeats = 0, previous = -1;
  for (int i = 0; i < kTurns; ++i) {
    EXPECT_EQ(nextEncounter(g), Step::actionMenu);
    EXPECT_EQ(row(1), std::string(77, '_'));
    EXPECT_EQ(fx.console.screen().attributeAt(3, 1) & 0x0F, 11);
    const auto found = introOf.find(row(3));
    ASSERT_NE(found, introOf.end()) << row(3);
    ++seen[static_cast<std::size_t>(found->second)];
    if (found->second == previous) ++repeats;
    previous = found->second;
  }
  const double expected = kTurns / 40.0;
  const double spread = std::sqrt(kTurns * (1.0 / 40) * (39.0 / 40));
  for (int n : seen) EXPECT_NEAR(n, expected, 5 * spread);
  EXPECT_GT(repeats, 0);
}

}  // namespace
}  // namespace nox::testing
