// Whole visits: from the title screens to the closing text in LOCAL mode
// with nox.dat saved, and a day of ten thousand turns on a flat stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "door/door.h"
#include "game/encounters.h"
#include "game/outcomes.h"
#include "game/screens.h"
#include "terminal/guards.h"
#include "tests/support/door_fixture.h"

namespace nox::testing {
namespace {

constexpr std::string_view kPlayers =
    "\"CAPED CRUSADER\",\"03-01-1990\",\" 5000\"\r\n"
    "\"JOKER FAN\",\"03-10-1990\",\" 1500\"\r\n"
    "\"SYSOP\",\"03-14-1990\",\" 1000\"\r\n";

struct VisitCase {
  const char* name;
  std::int32_t startScore;
  std::string_view keys;                   // after the four title and statistics pauses
  std::vector<std::pair<int, int>> picks;  // (pick, n) in the order drawn
  std::string savedSysop;
  bool scoreBoardAsked;
  std::string_view lastGameLine;
};

class VisitTest : public ::testing::TestWithParam<VisitCase> {};

std::string playersWithSysopAt(std::int32_t score) {
  std::string text(kPlayers);
  text.replace(text.find("\" 1000\""), 7, "\" " + std::to_string(score) + "\"");
  return text;
}

TEST_P(VisitTest, FromTheTitleToTheClosingTextWithTheRecordsSaved) {
  const VisitCase& c = GetParam();
  TempDir dir;
  dir.write("nox.dat", playersWithSysopAt(c.startScore));
  DoorFixture fx;
  for (auto [pick, n] : c.picks) fx.random.queuePick(pick, n);
  fx.console.pressKeys("\r\r\r\r");
  fx.console.pressKeys(c.keys);
  EXPECT_EQ(runDoor(fx.door, "LOCAL"), statusVisitEnded);
  EXPECT_TRUE(fx.console.scriptDone());

  const std::string screen = fx.console.text();
  const std::size_t last = screen.find(c.lastGameLine);
  const std::size_t closing = screen.find("Closing the Door and Returning to DOS");
  ASSERT_NE(last, std::string::npos) << screen;
  EXPECT_LT(last, closing);
  EXPECT_EQ(screen.find("Do you wish to see the score's") != std::string::npos, c.scoreBoardAsked);

  const std::string saved = dir.read("nox.dat");
  EXPECT_EQ(saved.substr(0, saved.find("\r\n") + 2),
            "\"CAPED CRUSADER\",\"03-01-1990\",\" 5000\"\r\n");
  EXPECT_NE(saved.find(c.savedSysop), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"JOKER FAN\",\"03-10-1990\",\" 1500\"\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    ThreeEndsOfADay, VisitTest,
    ::testing::Values(
        // Play one Noxmobile turn (row 9 wins 100), leave by the computer menu.
        VisitCase{"EndOfDay",
                  1000,
                  "1\r1\rG\rQ2N",
                  {{18, 40}, {9, 20}, {8, 40}},
                  "\"SYSOP\",\"03-15-1990\",\" 1100\"\r\n",
                  true,
                  "You end today with $1,100"},
        // Row 3 of the Noxmobile table loses 50: exactly 0 is beaten.
        VisitCase{"Beaten",
                  50,
                  "1\r1\rG",
                  {{1, 40}, {3, 20}},
                  "\"SYSOP\",\"03-15-1990\",\" 0\"\r\n",
                  false,
                  "  Holy Limp wrists NOXMAN! You have been beaten by the Joker!!!"},
        VisitCase{"QuitFromTheMainMenu",
                  1234,
                  "4",
                  {},
                  "\"SYSOP\",\"03-15-1990\",\" 1234\"\r\n",
                  false,
                  "You Quit...Transformation back to Ned Farrow complete !"}),
    [](const auto& test) { return std::string(test.param.name); });

// Records how deep the stack is each time the game asks for a key.
class DepthConsole : public FakeConsole {
 public:
  std::string readKey() override {
    const auto depth = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    deepest = std::min(deepest, depth);
    if (++calls == kEarlyCalls) deepestEarly = deepest;
    return FakeConsole::readKey();
  }
  static constexpr int kEarlyCalls = 200;
  std::uintptr_t deepest = UINTPTR_MAX;
  std::uintptr_t deepestEarly = 0;
  int calls = 0;
};

TEST(LongDay, TenThousandTurnsDoNotGrowTheStack) {
  DepthConsole console;
  FakeSerial serial;
  FakeClock clock;
  FakeRandom random;
  Game g(console, serial, clock, random);
  g.state.localMode = 1;
  g.state.minutesLeft = 999;
  g.player.score = 1'000'000'000;
  armTimerTrap(g);
  // Each turn takes one of these ways back to a new encounter.
  const std::string_view turns[] = {
      "G\r",            // an action and its pause
      "YBS\r",          // the score, a wrong key, an action
      "W10\r2\rN",      // one bet
      "Q1\r",           // the computer menu and the story again
      "W\r1\rY\r3\rN",  // two bets
  };
  constexpr int kTurns = 10'000;
  for (int i = 0; i < kTurns; ++i) console.pressKeys(turns[i % 5]);
  int reason = -1;
  try {
    playFrom(g, Step::encounter);
  } catch (const VisitEnded& ended) {
    reason = ended.reason;
  }
  EXPECT_EQ(reason, exitIdle) << "the script ran out, nothing else ended the day";
  EXPECT_TRUE(console.scriptDone());
  EXPECT_GT(console.calls, kTurns * 3);
  EXPECT_NE(g.player.score, 1'000'000'000);
  EXPECT_LE(console.deepestEarly - console.deepest, 512u)
      << "the stack grew by " << console.deepestEarly - console.deepest << " bytes";
}

}  // namespace
}  // namespace nox::testing
