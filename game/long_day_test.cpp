// A day of ten thousand turns on a flat stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "game/encounters.h"
#include "game/outcomes.h"
#include "game/title.h"
#include "records/player_file.h"
#include "records/player_table.h"
#include "session/guards.h"
#include "session/session.h"
#include "tests/support/fakes.h"

namespace nox::testing {
namespace {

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
  DoorState state;
  Session session{console, serial, clock, state};
  PlayerFile playerFile{{}, clock};
  PlayerTable table;
  CurrentPlayer player;
  Game g{session, playerFile, random, table, player};
  state.localMode = true;
  g.session.minutesLeft = 999;
  g.player.score = 1'000'000'000;
  armTimerTrap(g.session);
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
