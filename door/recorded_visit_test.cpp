// Whole visits recorded byte for byte: what the caller's line got, the rows
// of the local screen and every file the visit wrote. The records were made
// once from the door as it stood and are kept as they are, so that a change
// to how the door is put together shows at once if it changes a byte anyone
// sees. NOX_RECORD_VISITS=1 writes them anew; review the diff before keeping
// it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "door/run.h"
#include "tests/support/door_fixture.h"

namespace nox::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kRecords = fs::path(NOX_SOURCE_DIR) / "door" / "testdata" / "visits";

constexpr std::string_view kPlayers =
    "\"LAST MONTHS HERO\",\"03-01-1990\",\" 7100\"\r\n"
    "\"CAPED CRUSADER\",\"03-12-1990\",\" 5000\"\r\n"
    "\"JOKER FAN\",\"03-10-1990\",\" 1500\"\r\n"
    "\"JOHN SMITH\",\"03-09-1990\",\" 1000\"\r\n"
    "\"SYSOP\",\"03-14-1990\",\" 1000\"\r\n";

// Last month's table: the visit crowns a champion and starts everybody again.
constexpr std::string_view kLastMonth =
    "\"OLD CHAMP\",\"01-31-1990\",\" 9000\"\r\n"
    "\"CAPED CRUSADER\",\"02-12-1990\",\" 5000\"\r\n"
    "\"ROBIN\",\"02-09-1990\",\" 2500\"\r\n";

// A day that goes through most of the game: the score board and the
// instructions from the main menu, then play with every action, a look at
// the score, two bets (one of them too large), and the end of the day with
// the score board.
constexpr std::string_view kLongDay =
    "\r\r\r\r"                         // title and statistics
    "2\r"                              // score board
    "3\r\r"                            // instructions, two pages
    "1\r1\r"                           // play: intro, computer menu, story
    "G\rS\rC\rN\rF\rP\rU\rY"           // every action and the score
    "W5000000\r100\r2\r\rY50\r3\r\rN"  // a bet too large, then two bets
    "Q2Y\r";                           // end the day, see the score board

// Stands for the sysop's F10 among the console's keys.
constexpr char kF10 = '\x01';

struct Pick {
  int pick;
  int of;
};

struct RecordedCase {
  const char* name;
  bool local;            // noxman LOCAL, keys at the console
  const char* graphics;  // DOOR.SYS line 20 for a remote caller
  std::string_view players;
  std::string_view keys;  // on the line for a remote caller
  bool withInstructions;
  // For a remote caller: DOOR.SYS lines 1 and 19, what the sysop types at
  // the console (taken before the line's keys), and the carrier dropping once
  // this many bytes were sent (0: never).
  const char* port = "COM1:";
  const char* minutes = "43";
  std::string_view consoleKeys = {};
  std::size_t carrierAfter = 0;
  // The first draws of the random source; the rest come from its seed.
  std::vector<Pick> picks = {};
  bool withConfiguration = true;
};

class RecordedVisit : public ::testing::TestWithParam<RecordedCase> {};

std::string instructionsText() {
  return bytesOf(fs::path(NOX_SOURCE_DIR) / "data" / "nox.txt");
}

// The files a visit may write, in a fixed order, with what they hold
// ("(none)" when the visit left none).
std::vector<std::pair<std::string, std::string>> writtenFiles(const TempDir& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* name : {"nox.dat", "color.ans", "mono.asc", "nox.Err"}) {
    files.emplace_back(name, dir.exists(name) ? dir.read(name) : std::string("(none)"));
  }
  return files;
}

void compareWithRecord(const fs::path& file, const std::string& actual) {
  if (std::getenv("NOX_RECORD_VISITS") != nullptr) {
    fs::create_directories(file.parent_path());
    writeBytes(file, actual);
    return;
  }
  ASSERT_TRUE(fs::exists(file)) << file << " is not recorded";
  EXPECT_EQ(actual, bytesOf(file)) << "differs from " << file;
}

TEST_P(RecordedVisit, EveryByteIsAsRecorded) {
  const RecordedCase& c = GetParam();
  TempDir dir;
  DoorFixture fx;
  std::string command = "LOCAL";
  for (const char key : c.consoleKeys) {
    if (key == kF10) {
      fx.console.pressF10();
    } else {
      fx.console.pressKeys(std::string_view(&key, 1));
    }
  }
  for (const Pick& p : c.picks) fx.random.queuePick(p.pick, p.of);
  if (c.carrierAfter > 0) fx.serial.dropCarrierAfterSent(c.carrierAfter);
  if (c.local) {
    fx.console.pressKeys(c.keys);
  } else {
    writeCaveDoor(dir, c.minutes, c.port);
    std::string door = dir.read("DOOR.SYS");
    door.replace(door.rfind("GR"), 2, c.graphics);
    dir.write("DOOR.SYS", door);
    if (!c.withConfiguration) std::filesystem::remove(dir.path() / "Nox.cfg");
    fx.serial.arriveKeys(c.keys);
    command = "Nox.cfg";
  }
  dir.write("nox.dat", std::string(c.players));
  if (c.withInstructions) dir.write("nox.txt", instructionsText());

  const int status = runDoor(fx.door, command);

  const fs::path record = kRecords / c.name;
  std::string summary = "status " + std::to_string(status) + ", exit reason " +
                        std::to_string(fx.door.session.exitReason) + "\n";
  compareWithRecord(record / "summary.txt", summary);
  compareWithRecord(record / "line.bin", fx.serial.sent);
  compareWithRecord(record / "screen.txt", fx.console.text() + "\n");
  for (const auto& [name, bytes] : writtenFiles(dir)) compareWithRecord(record / name, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Visits, RecordedVisit,
    ::testing::Values(
        RecordedCase{"LocalLongDay", true, "", kPlayers, kLongDay, true},
        RecordedCase{"ColourCallerLongDay", false, "GR", kPlayers, kLongDay, true},
        RecordedCase{"MonoCallerLongDay", false, "NG", kPlayers, kLongDay, true},
        // The computer menu's end of the day, the score board declined.
        RecordedCase{"ColourCallerEndOfDay", false, "GR", kPlayers, "\r\r\r\r1\r1\rG\rQ2N", true},
        RecordedCase{"NewCallerNewMonth", false, "GR", kLastMonth, "\r\r\r\r1\r1\rF\rQ2N", true},
        RecordedCase{"QuitFromTheMainMenu", false, "GR", kPlayers, "\r\r\r\r4", true},
        // No nox.txt: the instructions fail through the error trap.
        RecordedCase{"FailureAtTheInstructions", false, "GR", kPlayers, "\r\r\r\r3\r", false},
        // The caller plays once a day and has played today.
        RecordedCase{
            "RefusedForTheDay", false, "GR",
            "\"CHAMP\",\"03-01-1990\",\" 9000\"\r\n\"JOHN SMITH\",\"03-15-1990\",\" 1200\"\r\n",
            "\r\r\r\r", true},
        // The guards: no key at the action menu for three minutes; no answer to
        // the score board question, so the shutdown runs again; the sysop's F10
        // in the middle of play; a hang-up in the middle of a screen; the
        // minutes running out with their warnings.
        RecordedCase{"IdleAtTheActionMenu", false, "GR", kPlayers, "\r\r\r\r1\r1\rG\r", true},
        RecordedCase{"IdleAtTheScoreBoardQuestion", false, "NG", kPlayers, "\r\r\r\r1\r1\rQ2",
                     true},
        RecordedCase{.name = "SysopRecallInPlay",
                     .local = false,
                     .graphics = "GR",
                     .players = kPlayers,
                     .keys = "",
                     .withInstructions = true,
                     .consoleKeys = "\r\r\r\r1\r1\rS\r\x01"},
        RecordedCase{.name = "CarrierLostInPlay",
                     .local = false,
                     .graphics = "GR",
                     .players = kPlayers,
                     .keys = "\r\r\r\r1\r1\rG\rS\rC\r",
                     .withInstructions = true,
                     .carrierAfter = 9000},
        RecordedCase{.name = "TimeRunsOut",
                     .local = false,
                     .graphics = "GR",
                     .players = kPlayers,
                     .keys = "\r\r\r\r1\r1\r",
                     .withInstructions = true,
                     .minutes = "5"},
        RecordedCase{.name = "IdleWithTheWarnings",
                     .local = false,
                     .graphics = "NG",
                     .players = kPlayers,
                     .keys = "\r\r\r\r",
                     .withInstructions = true,
                     .minutes = "6"},
        // A loss that takes the last Noxbucks: beaten by the Joker.
        RecordedCase{.name = "BeatenByTheJoker",
                     .local = false,
                     .graphics = "GR",
                     .players = "\"CHAMP\",\"03-01-1990\",\" 9000\"\r\n"
                                "\"JOHN SMITH\",\"03-14-1990\",\" 100\"\r\n",
                     .keys = "\r\r\r\r1\r1\rG\r",
                     .withInstructions = true,
                     .picks = {{1, 40}, {1, 20}}},
        // The amount typed with corrections, from the line and at the console.
        RecordedCase{.name = "WagerTypedWithCorrections",
                     .local = false,
                     .graphics = "GR",
                     .players = kPlayers,
                     .keys = "\r\r\r\r1\r1\rW12\b\b\b30\r2\r\rN\bQ2N",
                     .withInstructions = true,
                     .picks = {{2, 40}, {2, 3}, {2, 3}}},
        // The drop file says the caller sits at the board's console.
        RecordedCase{.name = "LocalLogonAtTheBoard",
                     .local = false,
                     .graphics = "GR",
                     .players = kPlayers,
                     .keys = "",
                     .withInstructions = true,
                     .port = "COM0:",
                     .consoleKeys = "\r\r\r\r1\r1\rF\rQ2N"},
        // No configuration file: the error trap before anything is known.
        RecordedCase{.name = "NoConfiguration",
                     .local = false,
                     .graphics = "GR",
                     .players = kPlayers,
                     .keys = "",
                     .withInstructions = true,
                     .withConfiguration = false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace nox::testing
