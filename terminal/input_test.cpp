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
  for (const std::string& key : std::vector<std::string>{"\x7f", "\t", "\x1b", std::string("\0H", 2), std::string("\0S", 2)}) {
    console.pressChunk(key);
  }
  console.pressKeys("q");
  readInput(door);
  EXPECT_EQ(door.inputLine, "Q");
  EXPECT_EQ(serial.sent, "Q\r\n");
}

TEST_F(InputTest, BytesArrivingTogetherFormOneChunk) {
  remoteCaller();
  serial.arrive("y\r");
  readInput(door);
  EXPECT_EQ(door.inputLine, "Y\r");
  EXPECT_EQ(serial.sent, "Y\r\r\n");

  lineMode();
  serial.arrive("1\r");
  serial.arrive("\x1b[A");  // a cursor key: dropped whole
  serial.arrive("2\b");     // not a lone backspace: taken as it is
  serial.arrive("\r");
  readInput(door);
  EXPECT_EQ(door.inputLine, "1\r2\b");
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

TEST_F(InputTest, IdleAppliesInLocalModeToo) {
  door.state.localMode = 1;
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
