#include "session/input.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "session/guards.h"
#include "session/output.h"
#include "session/session_fixture.h"

namespace nox {
namespace {

using testing::SessionFixture;

class InputTest : public ::testing::Test, protected SessionFixture {
 protected:
  void SetUp() override { readyToAsk(*this); }
  static void readyToAsk(SessionFixture& f) {
    f.session.minutesLeft = 60;
    armTimerTrap(f.session);
  }
};

TEST_F(InputTest, SingleKeyIsUpperCasedAndEchoedWithALineEnd) {
  remoteCaller();
  serial.arriveKeys("y");
  const Key key = readKey(session);
  EXPECT_EQ(key.kind, KeyKind::text);
  EXPECT_EQ(key.text, "Y");
  EXPECT_EQ(serial.sent, "Y\r\n");
  EXPECT_EQ(console.row(1), "Y");
  EXPECT_EQ(console.screen().cursorRow(), 2);
}

// Keys typed at the console come one at a time. Chunks from the line (Enter
// already made CR below): an Enter ends what came before it, what follows it
// in the chunk is thrown away, and a chunk without an Enter is judged whole.
TEST_F(InputTest, KeysAndChunksGiveTheAnswerAndItsEcho) {
  enum From { fromConsole, fromLine };
  struct Case {
    From from;
    bool lineMode;
    std::vector<std::string> chunks;
    std::string answer;
    std::string echo;
    const char* shown = nullptr;  // the console's first row, where it is checked
  };
  const Case cases[] = {
      {fromConsole, false, {"\r"}, "", "\r\n", ""},  // Enter alone: one line end
      // Line mode erases with backspace, only over what was typed.
      {fromConsole, true, {"\b", "1", "2", "\b", "5", "\r"}, "15", "12\b \b5\r\n", "15"},
      {fromConsole, false, {"\b", "a"}, "A", "A\r\n", "A"},  // no erasing in single-key mode
      // Unreadable keys are dropped without echo.
      {fromConsole,
       false,
       {"\x7f", "\t", "\x1b", std::string("\0H", 2), std::string("\0S", 2), "q"},
       "Q",
       "Q\r\n",
       "Q"},
      {fromLine, false, {"y\r"}, "Y", "Y\r\n"},
      {fromLine, false, {"n\rjunk"}, "N", "N\r\n"},
      {fromLine, false, {"\x1b[A\r"}, "", "\r\n"},  // the cursor key is dropped, the Enter counts
      {fromLine, false, {"\ry"}, "", "\r\n"},
      {fromLine, false, {"ny"}, "NY", "NY\r\n"},  // no Enter: one chunk, as typed together
      {fromLine, true, {"12\r"}, "12", "12\r\n"},
      {fromLine, true, {"100\r200\r"}, "100", "100\r\n"},
      {fromLine, true, {"1", "\x1b[A", "2\b", "\r"}, "12\b", "12\b\r\n"},  // "2\b" is no erasure
      {fromLine, true, {"12", "\b", "5\r"}, "15", "12\b \b5\r\n"},
      {fromLine, true, {"\b\r"}, "", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.from == fromConsole ? "console " : "line ") +
                 ::testing::PrintToString(c.chunks));
    SessionFixture f;
    readyToAsk(f);
    f.remoteCaller();
    for (const std::string& chunk : c.chunks) {
      if (c.from == fromConsole) {
        f.console.pressChunk(chunk);
      } else {
        f.serial.arrive(chunk);
      }
    }
    const std::string answer =
        c.lineMode ? readLine(f.session, kMaxInputLine) : readKey(f.session).text;
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(f.serial.sent, c.echo);
    EXPECT_EQ(f.serial.flushedUpTo, f.serial.sent.size()) << "the echo waits for nothing";
    if (c.shown != nullptr) {
      EXPECT_EQ(f.console.row(1), c.shown);
    }
  }
}

TEST_F(InputTest, LocalKeyComesBeforeWaitingLineBytes) {
  remoteCaller();
  console.pressKeys("a");
  serial.arrive("b");
  EXPECT_EQ(readKey(session).text, "A");
  EXPECT_EQ(readKey(session).text, "B");
}

TEST_F(InputTest, BytesSentBeforeTheQuestionAreThrownAway) {
  remoteCaller();
  serial.preload("zzz");
  serial.arriveKeys("k");
  EXPECT_EQ(readKey(session).text, "K");
}

TEST_F(InputTest, LineIsBoundedWhateverTheCallerFloods) {
  remoteCaller();
  serial.arrive(std::string(1 << 20, '7'));
  serial.arrive("8");
  serial.arrive("\r");
  EXPECT_EQ(readLine(session, kMaxInputLine), std::string(kMaxInputLine, '7'));
}

TEST_F(InputTest, ThreeTicksWithoutAnAnswerEndTheVisit) {
  remoteCaller();
  EXPECT_THROW(readKey(session), VisitEnded);
  EXPECT_EQ(session.exitReason, exitIdle);
  EXPECT_EQ(session.minutesLeft, 57);
  EXPECT_NE(console.text().find("No input in 3 minutes!"), std::string::npos);
  EXPECT_NE(console.text().find("Exiting the game..."), std::string::npos);
  EXPECT_NE(serial.sent.find("\x1b[2J"), std::string::npos);
}

TEST_F(InputTest, ALineBegunAndLeftEndsIdleWithWhatWasTyped) {
  remoteCaller();
  serial.arriveKeys("12");
  EXPECT_THROW(readLine(session, kMaxInputLine), VisitEnded);
  EXPECT_EQ(session.exitReason, exitIdle);
  EXPECT_EQ(serial.sent.substr(0, 2), "12") << "both keys were taken";
}

// The idle time runs from the question and from every key typed since,
// whatever the key: a caller still typing is not idle, and a question asked
// long after the last answer gets its three minutes.
TEST(InputIdleTest, ThreeMinutesFromTheQuestionOrTheLastKey) {
  struct Case {
    const char* what;
    bool line;
    std::vector<std::pair<int, std::string>> keysAtSeconds;
    int endsAtSeconds;
    std::string echo;
  };
  const Case cases[] = {
      {"no key", false, {}, 180, ""},
      {"keys every two minutes", true, {{120, "1"}, {240, "2"}, {360, "3"}}, 540, "123"},
      {"a key just before the time", true, {{179, "4"}}, 359, "4"},
      {"a dropped key counts", false, {{170, "\x1b[A"}}, 350, ""},
      {"a backspace counts", true, {{100, "5"}, {200, "\b"}}, 380, "5\b \b"},
      {"a key the answer has no room for",
       true,
       {{0, std::string(300, '7')}, {90, "8"}},
       270,
       std::string(kMaxInputLine, '7')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TimedRun run;
    run.session.minutesLeft = 60;
    armTimerTrap(run.session);
    const std::int64_t start = run.clock.nowMs;
    for (const auto& [seconds, chunk] : c.keysAtSeconds) {
      run.serial.arriveAt(start + seconds * 1000, chunk);
    }
    if (c.line) {
      EXPECT_THROW(readLine(run.session, kMaxInputLine), VisitEnded);
    } else {
      EXPECT_THROW(readKey(run.session), VisitEnded);
    }
    EXPECT_EQ(run.session.exitReason, exitIdle);
    EXPECT_EQ(run.clock.nowMs - start, c.endsAtSeconds * 1000);
    EXPECT_EQ(run.serial.sent.substr(0, c.echo.size()), c.echo);
    EXPECT_NE(run.serial.sent.find("No input in 3 minutes!", c.echo.size()), std::string::npos);
  }
}

TEST(InputIdleTest, AQuestionAskedLateGetsItsThreeMinutes) {
  testing::TimedRun run;
  run.session.minutesLeft = 60;
  armTimerTrap(run.session);
  run.serial.arriveKeys("y");
  EXPECT_EQ(readKey(run.session).text, "Y");
  const std::int64_t answered = run.clock.nowMs;
  run.clock.advance(100'000);  // the session works for a while before it asks again
  EXPECT_THROW(readKey(run.session), VisitEnded);
  EXPECT_EQ(run.clock.nowMs - answered, 100'000 + kIdleMs);
}

// The question and each echo leave before the session waits; the idle texts
// after the last wait are left for the end of the visit to send.
TEST_F(InputTest, WhatWasCollectedLeavesBeforeEveryWait) {
  remoteCaller();
  sendToCaller(session, "Bet? ");
  serial.arriveKeys("12");
  EXPECT_THROW(readLine(session, kMaxInputLine), VisitEnded);
  EXPECT_EQ(serial.sent.substr(0, serial.flushedUpTo), "Bet? 12");
  EXPECT_GT(serial.sent.size(), serial.flushedUpTo);
}

TEST_F(InputTest, IdleAppliesInLocalModeToo) {
  state.localMode = true;
  session.minutesLeft = 999;
  EXPECT_THROW(readKey(session), VisitEnded);
  EXPECT_EQ(session.exitReason, exitIdle);
  EXPECT_EQ(session.minutesLeft, 996);
}

TEST_F(InputTest, CarrierLossWhileWaitingEndsTheVisit) {
  remoteCaller();
  serial.dropCarrier();
  EXPECT_THROW(readKey(session), VisitEnded);
  EXPECT_EQ(session.exitReason, exitCarrierLost);
  EXPECT_EQ(console.row(2), "Carrier Dropped !!!");
}

TEST_F(InputTest, WaitingBlocksUntilTheNextTickInsteadOfSpinning) {
  remoteCaller();
  EXPECT_THROW(readKey(session), VisitEnded);
  // Three minutes of waiting took a handful of waits, not a busy loop.
  EXPECT_LE(clock.waitsBegun(), 4u);
}

}  // namespace
}  // namespace nox
