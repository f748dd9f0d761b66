#include "door/error_trap.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/game_fixture.h"
#include "game/player_screens.h"
#include "tests/support/failure_of.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

TEST(ErrorLogLine, DateStartsInColumn29) {
  struct Case {
    int number;
    const char* line;
  };
  const Case cases[] = {
      {5, "NOXMAN ERROR 5              on 03-15-1990 at 21:05:07"},
      {53, "NOXMAN ERROR 53             on 03-15-1990 at 21:05:07"},
      {123, "NOXMAN ERROR 123            on 03-15-1990 at 21:05:07"},
  };
  for (const Case& c : cases) {
    const std::string line = errorLogLine(c.number, "03-15-1990", "21:05:07");
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.find("on "), 28u);
  }
}

// nox.Err is written where the door runs.
class ErrorTrapTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  testing::GameFixture fx;
  Session& r = fx.session;
  testing::FakeConsole& console = fx.console;
  testing::FakeClock& clock = fx.clock;
};

TEST_F(ErrorTrapTest, NamedFailuresGetTheirOwnFirstLine) {
  struct Case {
    int number;
    const char* first;  // nullptr: only the two failure lines
    const char* errorLine;
  };
  const Case cases[] = {
      {57, "Comm Port I/O Error", "Error  57"},
      {64, "Bad file name specified", "Error  64"},
      {53, "File not found", "Error  53"},
      {70, "Permission denied", "Error  70"},
      {62, nullptr, "Error  62"},
      {7, nullptr, "Error  7"},
  };
  for (const Case& c : cases) {
    clearLocalWindow(r);
    r.exitReason = exitQuit;
    EXPECT_THROW(errorTrap(r, c.number), VisitEnded);
    EXPECT_EQ(r.exitReason, exitFailure);
    int row = 1;
    if (c.first != nullptr) {
      EXPECT_EQ(console.row(row++), c.first);
    }
    EXPECT_EQ(console.row(row++), "Please notify SYSOP, Program failure in NOXMAN");
    EXPECT_EQ(console.row(row++), c.errorLine);
    EXPECT_EQ(console.row(row), "");
  }
}

TEST_F(ErrorTrapTest, EachFailureAppendsOneLine) {
  dir.write("nox.Err", "kept from before\r\n");
  const std::string times[] = {"08:00:00", "09:30:15", "23:59:59"};
  const int numbers[] = {53, 62, 70};
  std::string expected = "kept from before\r\n";
  for (int i = 0; i < 3; ++i) {
    clock.time = times[i];
    EXPECT_THROW(errorTrap(r, numbers[i]), VisitEnded);
    expected += errorLogLine(numbers[i], "03-15-1990", times[i]) + "\r\n";
  }
  EXPECT_EQ(dir.read("nox.Err"), expected);
}

TEST_F(ErrorTrapTest, MissingPlayerFileIsReportedAndLeftAlone) {
  const int number = testing::failureOf([&] { loadPlayerFile(fx.game); });
  EXPECT_EQ(number, 53);
  EXPECT_THROW(errorTrap(r, number), VisitEnded);
  EXPECT_EQ(console.row(1), "File not found");
  EXPECT_EQ(console.row(3), "Error  53");
  EXPECT_FALSE(std::filesystem::exists("nox.dat"));
  EXPECT_EQ(dir.read("nox.Err"), "NOXMAN ERROR 53             on 03-15-1990 at 21:05:07\r\n");
}

// A log that cannot be written is not trapped again: the failure escapes.
TEST_F(ErrorTrapTest, UnwritableLogEscapesTheTrap) {
  std::filesystem::create_directory("nox.Err");
  EXPECT_NE(testing::failureOf([&] { errorTrap(r, 61); }), 0);
}

}  // namespace
}  // namespace nox
