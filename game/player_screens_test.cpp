// What the caller sees of the player file: the admission's screens and the
// save's line. The rules themselves are the records' tests.
#include "game/player_screens.h"

#include <gtest/gtest.h>

#include <string>

#include "game/game_fixture.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

const std::string kChampion = "\"CHAMP ONE\",\"03-01-1990\",\" 5250\"\r\n";

// nox.dat in the directory the game runs in, as the door keeps it.
class PlayerScreensTest : public testing::RemoteGameTest {
 protected:
  PlayerScreensTest() {
    fx.clock.date = std::string("03-15-1990");
    fx.state.userName = std::string("JOHN SMITH");
    fx.state.playLimit = PlayLimit::oncePerDay;
    takeCommandLine(fx.state, "LOCAL");
  }
  int admit() {
    loadPlayerFile(g);
    fx.serial.sent.clear();
    return runUntilEnd([&] { admitPlayer(g); });
  }
  std::string players(int count) {
    std::string text = kChampion;
    for (int i = 1; i <= count; ++i) {
      text += "\"P" + std::to_string(i) + "\",\"03-01-1990\",\" " + std::to_string(10000 - i) +
              "\"\r\n";
    }
    return text;
  }
  testing::TempDir dir;
};

TEST_F(PlayerScreensTest, NoRoomIsToldAndTheVisitEnds) {
  dir.write("nox.dat", players(50));
  EXPECT_EQ(admit(), exitNoRoom);
  EXPECT_EQ(row(2),
            "                    Sorry, there is no room available inthis game at the time.");
  EXPECT_EQ(row(4), "                    Try again later...");
  const std::string cyan = "\x1b[1;36;40m";
  EXPECT_EQ(sent(), "\r\n" + cyan + "                    Sorry, there is no room available in" +
                        cyan + "this game at the time.\r\n\r\n\x1b[1;33;40m" +
                        "                    Try again later...\r\n");
  EXPECT_EQ(dir.read("nox.dat"), players(50));
}

TEST_F(PlayerScreensTest, ANewPlayerGetsOneEmptyLine) {
  dir.write("nox.dat", kChampion);
  EXPECT_EQ(admit(), -1);
  EXPECT_EQ(sent(), "\r\n");
  EXPECT_EQ(g.player.slot, 2);
  EXPECT_EQ(g.table.slot(2).name, "JOHN SMITH");
}

TEST_F(PlayerScreensTest, OnceADayIsToldAndTheVisitEnds) {
  dir.write("nox.dat", kChampion + "\"JOHN SMITH\",\"03-15-1990\",\" 800\"\r\n");
  EXPECT_EQ(admit(), exitOncePerDay);
  EXPECT_NE(screenText().find("                        You can only play this NOX door\n"
                              "                        once a day..."),
            std::string::npos);
  EXPECT_EQ(sent(),
            "\r\n\x1b[1;37;40m                        You can only play this NOX door\r\n"
            "\x1b[1;37;40m                        once a day...\r\n");
}

TEST_F(PlayerScreensTest, BeatenLastTimeShowsItsScreenAndWaitsForAKey) {
  dir.write("nox.dat", kChampion + "\"JOHN SMITH\",\"03-14-1990\",\"-250\"\r\n");
  keys("\r");
  EXPECT_EQ(admit(), -1);
  EXPECT_EQ(g.player.score, 1000);
  EXPECT_EQ(g.table.slot(2).score, 1000);
  EXPECT_TRUE(fx.console.scriptDone()) << "the prompt waited for its key";
  EXPECT_EQ(row(2), "                    Last time on you  got whipped by the Joker!");
  EXPECT_EQ(row(4), "                    Better luck this time!.");
  EXPECT_NE(row(8).find("Press [ENTER] to continue..."), std::string::npos);
}

// The line comes first; the bulletins only where a configuration named them.
TEST_F(PlayerScreensTest, TheSaveShowsItsLineAndWritesTheBulletinsUnlessLocal) {
  for (const char* commandLine : {"LOCAL", "NOX.CFG"}) {
    SCOPED_TRACE(commandLine);
    dir.write("nox.dat", kChampion);
    takeCommandLine(fx.state, commandLine);
    fx.state.colorBulletinPath = "nox.ans";
    fx.state.monoBulletinPath = "nox.asc";
    loadPlayerFile(g);
    admitPlayer(g);
    g.player.score = 1200;
    fx.console.screen().clearWindow();
    saveRecords(g);
    EXPECT_EQ(row(2), "                         Updating Records...");
    EXPECT_EQ(dir.read("nox.dat"), kChampion + "\"JOHN SMITH\",\"03-15-1990\",\" 1200\"\r\n");
    EXPECT_EQ(g.table.slot(2).score, 1200);
    EXPECT_EQ(dir.exists("nox.asc"), std::string(commandLine) != "LOCAL");
    EXPECT_TRUE(g.playerFile.saved());
  }
  EXPECT_NE(dir.read("nox.asc").find(" 1. JOHN SMITH"), std::string::npos);
}

// What lets a wait for the lock end after its grace.
TEST_F(PlayerScreensTest, TheCallerIsGoneOnceTheLineSaysSo) {
  EXPECT_FALSE(callerGone(g.session));
  fx.serial.dropCarrier();
  EXPECT_TRUE(callerGone(g.session));
  fx.state.localMode = true;  // played at the console: no line to lose
  EXPECT_FALSE(callerGone(g.session));
  g.session.carrierLost = true;  // the port closed once the loss was seen
  EXPECT_TRUE(callerGone(g.session));
  g.session.carrierLost = false;
  g.session.exitReason = exitCarrierLost;
  EXPECT_TRUE(callerGone(g.session));
}

}  // namespace
}  // namespace nox
