// Whole visits: from the title screens to the closing text in LOCAL mode
// with nox.dat saved.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "platform/random.h"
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

// The door's own generator, with every fraction it gives kept.
class KeptDraws : public Random {
 public:
  double fraction() override { return drawn.emplace_back(engine.fraction()); }
  void seed(std::uint32_t value) override { engine.seed(value); }
  SeededRandom engine;
  std::vector<double> drawn;
};

// Two nodes take callers in the same second (one fake clock for both, one
// process): each visit still draws a sequence of its own.
TEST(VisitSeedTest, TwoVisitsStartedInTheSameSecondDrawApart) {
  std::vector<double> sequences[2];
  for (std::vector<double>& drawn : sequences) {
    TempDir dir;
    dir.write("nox.dat", std::string(kPlayers));
    FakeConsole console;
    FakeSerial serial;
    FakeClock clock;
    KeptDraws random;
    Door door{console, serial, clock, random};
    console.pressKeys("\r\r\r\r1\r1\rG\rG\rG\rQ2N");
    EXPECT_EQ(runDoor(door, "LOCAL"), statusVisitEnded);
    ASSERT_GE(random.drawn.size(), 6u) << "three turns draw an encounter and an outcome each";
    drawn = random.drawn;
  }
  EXPECT_NE(sequences[0], sequences[1]);
}

}  // namespace
}  // namespace nox::testing
