#pragma once
// A game over fakes for the game's tests: a local console, an optional
// caller on the fake line, the minute timer armed so that a script that runs
// out ends the visit by the idle timeout.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/random.h"
#include "game/screens.h"
#include "game/title.h"
#include "records/player_file.h"
#include "records/player_table.h"
#include "session/guards.h"
#include "session/input.h"
#include "session/session.h"
#include "session/session_fixture.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace nox::testing {

// The game's parts over fakes, the player file in the working directory.
struct GameFixture {
  FakeConsole console;
  FakeSerial serial;
  FakeClock clock;
  FakeRandom random;
  DoorState state;
  Session session{console, serial, clock, state};
  PlayerFile playerFile{{}, clock, {[this] { return callerGone(session); }, {}}};
  PlayerTable table;
  CurrentPlayer player;
  Game game{session, playerFile, random, table, player};

  void remoteCaller(bool colour = true) { openRemoteLine(state, session, serial, colour); }
};

class GameTest : public ::testing::Test {
 protected:
  GameTest() {
    fx.state.localMode = true;
    fx.state.graphics = Graphics::colour;
    fx.state.bbsName = "DOS";
    fx.session.minutesLeft = 999;
    g.player.name = "ROBIN HOOD";
    g.player.score = 1000;
    armTimerTrap(g.session);
  }

  // Runs the game from a step until the visit ends; returns the exit reason.
  int playUntilEnd(Step first) {
    try {
      playFrom(g, first);
    } catch (const VisitEnded& ended) {
      return ended.reason;
    }
  }

  // Runs one screen function until it returns or the visit ends.
  template <typename Screen>
  int runUntilEnd(Screen screen) {
    try {
      screen();
    } catch (const VisitEnded& ended) {
      return ended.reason;
    }
    return -1;
  }

  void keys(std::string_view k) { fx.console.pressKeys(k); }
  std::string screenText() const { return fx.console.text(); }
  std::string row(int r) const { return fx.console.row(r); }

  GameFixture fx;
  Game& g = fx.game;
};

// A caller on the fake line in colour; sent() is every byte the caller got.
class RemoteGameTest : public GameTest {
 protected:
  RemoteGameTest() { fx.remoteCaller(); }
  const std::string& sent() const { return fx.serial.sent; }
};

}  // namespace nox::testing
