#include "terminal/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "terminal/guards.h"
#include "terminal/output.h"
#include "terminal/terminal_fixture.h"

namespace nox {
namespace {

using testing::TerminalFixture;

class InputTest : public ::testing::Test, protected TerminalFixture {
 protected:
  void SetUp() override {
    door.state.minutesLeft = 60;
    armTimerTrap(door);
  }
  void lineMode() { door.singleKeyMode = false; }
};

TEST_F(InputTest, SingleKeyIsUpperCasedAndEchoedWithALineEnd) {
  remoteCaller();
  serial.arriveKeys("y");
  readInput(door);
  EXPECT_EQ(door.inputLine, "Y");
  EXPECT_EQ(serial.sent, "Y\r\n");
  EXPECT_EQ(console.row(1), "Y");
  EXPECT_EQ(console.screen().cursorRow(), 2);
}

TEST_F(InputTest, EnterAloneGivesAnEmptyAnswerAndOneLineEnd) {
  remoteCaller();
  console.pressKeys("\r");
  readInput(door);
  EXPECT_EQ(door.inputLine, "");
  EXPECT_EQ(serial.sent, "\r\n");
}

TEST_F(InputTest, LineModeHonoursBackspaceOnlyOverTypedText) {
  remoteCaller();
  lineMode();
  console.pressKeys("\b12\b5\r");
  readInput(door);
  EXPECT_EQ(door.inputLine, "15");
  EXPECT_EQ(serial.sent, "12\b \b5\r\n");
  EXPECT_EQ(console.row(1), "15");
}

TEST_F(InputTest, BackspaceNeverErasesInSingleKeyMode) {
  remoteCaller();
  console.pressKeys("\ba");
  readInput(door);
  EXPECT_EQ(door.inputLine, "A");
  EXPECT_EQ(serial.sent, "A\r\n");
}

TEST_F(InputTest, UnreadableKeysAreDroppedWithoutEcho) {
  remoteCaller();
  for (const std::string& key : std::vector<std::string>{
           "\x7f", "\t", "\x1b", std::string("\0H", 2), std::string("\0S", 2)}) {
    console.pressChunk(key);
  }
  console.pressKeys("q");
  readInput(door);
  EXPECT_EQ(door.inputLine, "Q");
  EXPECT_EQ(serial.sent, "Q\r\n");
}

// Chunks from the line (Enter already made CR below): an Enter ends what
// came before it, what follows it in the chunk is thrown away, and a chunk
// without an Enter is judged whole.
TEST_F(InputTest, AnEnterInAChunkEndsWhatCameBeforeIt) {
  struct Case {
    bool lineMode;
    std::vector<std::string> chunks;
    std::string answer;
    std::string echo;
  };
  const Case cases[] = {
      {false, {"y\r"}, "Y", "Y\r\n"},
      {false, {"n\rjunk"}, "N", "N\r\n"},
      {false, {"\x1b[A\r"}, "", "\r\n"},  // the cursor key is dropped, the Enter counts
      {false, {"\ry"}, "", "\r\n"},
      {false, {"ny"}, "NY", "NY\r\n"},  // no Enter: one chunk, as typed together
      {true, {"12\r"}, "12", "12\r\n"},
      {true, {"100\r200\r"}, "100", "100\r\n"},
      {true, {"1", "\x1b[A", "2\b", "\r"}, "12\b", "12\b\r\n"},  // "2\b" is no erasure
      {true, {"12", "\b", "5\r"}, "15", "12\b \b5\r\n"},
      {true, {"\b\r"}, "", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.chunks));
    TerminalFixture f;
    f.remoteCaller();
    f.door.singleKeyMode = !c.lineMode;
    for (const std::string& chunk : c.chunks) f.serial.arrive(chunk);
    readInput(f.door);
    EXPECT_EQ(f.door.inputLine, c.answer);
    EXPECT_EQ(f.serial.sent, c.echo);
    EXPECT_EQ(f.serial.flushedUpTo, f.serial.sent.size()) << "the echo waits for nothing";
  }
}

TEST_F(InputTest, LocalKeyComesBeforeWaitingLineBytes) {
  remoteCaller();
  console.pressKeys("a");
  serial.arrive("b");
  readInput(door);
  EXPECT_EQ(door.inputLine, "A");
  readInput(door);
  EXPECT_EQ(door.inputLine, "B");
}

TEST_F(InputTest, BytesSentBeforeTheQuestionAreThrownAway) {
  remoteCaller();
  serial.preload("zzz");
  serial.arriveKeys("k");
  readInput(door);
  EXPECT_EQ(door.inputLine, "K");
}

TEST_F(InputTest, LineIsBoundedWhateverTheCallerFloods) {
  remoteCaller();
  lineMode();
  serial.arrive(std::string(1 << 20, '7'));
  serial.arrive("8");
  serial.arrive("\r");
  readInput(door);
  EXPECT_EQ(door.inputLine, std::string(kMaxInputLine, '7'));
}

TEST_F(InputTest, ThreeTicksWithoutAnAnswerEndTheVisit) {
  remoteCaller();
  EXPECT_THROW(readInput(door), VisitEnded);
  EXPECT_EQ(door.state.exitReason, exitIdle);
  EXPECT_EQ(door.state.minutesLeft, 57);
  EXPECT_NE(console.text().find("No input in 3 minutes!"), std::string::npos);
  EXPECT_NE(console.text().find("Exiting the game..."), std::string::npos);
  EXPECT_NE(serial.sent.find("\x1b[2J"), std::string::npos);
}

TEST_F(InputTest, IdleCountsFromTheStartOfTheCallEvenWhileTyping) {
  remoteCaller();
  lineMode();
  serial.arriveKeys("12");
  EXPECT_THROW(readInput(door), VisitEnded);
  EXPECT_EQ(door.state.exitReason, exitIdle);
  EXPECT_EQ(door.inputLine, "12");
}

// The question and each echo leave before the door waits; the idle texts
// after the last wait are left for the end of the visit to send.
TEST_F(InputTest, WhatWasCollectedLeavesBeforeEveryWait) {
  remoteCaller();
  lineMode();
  sendToCaller(door, "Bet? ");
  serial.arriveKeys("12");
  EXPECT_THROW(readInput(door), VisitEnded);
  EXPECT_EQ(serial.sent.substr(0, serial.flushedUpTo), "Bet? 12");
  EXPECT_GT(serial.sent.size(), serial.flushedUpTo);
}

TEST_F(InputTest, IdleAppliesInLocalModeToo) {
  door.state.localMode = true;
  door.state.minutesLeft = 999;
  EXPECT_THROW(readInput(door), VisitEnded);
  EXPECT_EQ(door.state.exitReason, exitIdle);
  EXPECT_EQ(door.state.minutesLeft, 996);
}

TEST_F(InputTest, CarrierLossWhileWaitingEndsTheVisit) {
  remoteCaller();
  serial.dropCarrier();
  EXPECT_THROW(readInput(door), VisitEnded);
  EXPECT_EQ(door.state.exitReason, exitCarrierLost);
  EXPECT_EQ(console.row(2), "Carrier Dropped !!!");
}

TEST_F(InputTest, WaitingBlocksUntilTheNextTickInsteadOfSpinning) {
  remoteCaller();
  EXPECT_THROW(readInput(door), VisitEnded);
  // Three minutes of waiting took a handful of waits, not a busy loop.
  EXPECT_LE(clock.waits, 4);
}

}  // namespace
}  // namespace nox
