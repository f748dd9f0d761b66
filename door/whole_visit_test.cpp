// Whole visits: from the title screens to the closing text in LOCAL mode
// with nox.dat saved.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/random.h"
#include "base/text_rules.h"
#include "door/run.h"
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

// A drop file's lines, numbered from 1, each ended by CR LF.
std::string dropFile(const std::map<int, std::string>& lines, int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    const auto found = lines.find(n);
    text += (found == lines.end() ? std::string() : found->second) + "\r\n";
  }
  return text;
}

struct ReturnCase {
  const char* what;
  const char* bbsType;
  const char* dropFileName;
  std::string dropFile;
  std::string rowBefore;  // the caller's row in nox.dat before the visits; none when empty
  std::string rowAfter;   // the only row besides the champion after them
};

// A caller logged on at the BBS console visits twice and quits from the main
// menu: the name the drop file gives finds the row it was stored under.
class ReturnVisitTest : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(ReturnVisitTest, TheDropFilesNameFindsItsRowEveryTime) {
  const ReturnCase& c = GetParam();
  TempDir dir;
  const std::string champion = "\"CAPED CRUSADER\",\"03-01-1990\",\" 5000\"\r\n";
  dir.write("Nox.cfg", std::string("THE CAVE\r\nSam\r\nSysop\r\n") + c.dropFileName +
                           "\r\ncolor.ans\r\nmono.asc\r\nNO\r\nN\r\nU\r\n");
  dir.write("board.txt", std::string(c.bbsType) + "\r\n");
  dir.write(c.dropFileName, c.dropFile);
  dir.write("nox.dat", champion + (c.rowBefore.empty() ? "" : c.rowBefore + "\r\n"));
  for (int visit = 1; visit <= 2; ++visit) {
    DoorFixture fx;
    fx.console.pressKeys("\r\r\r\r4");
    EXPECT_EQ(runDoor(fx.door, "Nox.cfg"), statusVisitEnded) << "visit " << visit;
    EXPECT_EQ(fx.door.session.exitReason, exitQuit) << "visit " << visit;
    EXPECT_EQ(dir.read("nox.dat"), champion + c.rowAfter + "\r\n") << "visit " << visit;
  }
}

const std::string kMegabytes(5u << 20, 'M');
const std::string kSixty = "ROBIN THE BOY WONDER OF GOTHAM CITY AND THE WHOLE WIDE WORLD";

INSTANTIATE_TEST_SUITE_P(
    NamesAsStored, ReturnVisitTest,
    ::testing::Values(
        ReturnCase{"DorinfoWithoutALastNameEndsInABlank", "QBBS", "DORINFO1.DEF",
                   dropFile({{4, "COM0"}, {7, "JOHN"}, {10, "1"}, {12, "45"}}, 12),
                   "\"JOHN \",\"03-14-1990\",\" 2500\"", "\"JOHN \",\"03-15-1990\",\" 2500\""},
        // Several megabytes of name: nox.dat stays far below any read limit.
        ReturnCase{"AHugeNameIsStoredCut", "GAP", "DOOR.SYS",
                   dropFile({{1, "COM0:"}, {10, kMegabytes}, {19, "45"}, {20, "GR"}}, 20), "",
                   "\"" + kMegabytes.substr(0, kLongestName) + "\",\"03-15-1990\",\" 1000\""},
        // A row stored whole by an older door: the cut name still finds it.
        ReturnCase{"ARowLongerThanTheCutIsStillItsCallers", "GAP", "DOOR.SYS",
                   dropFile({{1, "COM0:"}, {10, kSixty}, {19, "45"}, {20, "GR"}}, 20),
                   "\"" + kSixty + "\",\"03-14-1990\",\" 2500\"",
                   "\"" + kSixty.substr(0, kLongestName) + "\",\"03-15-1990\",\" 2500\""}),
    [](const auto& test) { return std::string(test.param.what); });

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
