#include "session/output.h"

#include <gtest/gtest.h>

#include "session/session_fixture.h"

namespace nox {
namespace {

using testing::SessionFixture;

const std::string kWhite = "\x1b[1;37;40m";
const std::string kRed = "\x1b[1;31;40m";

class OutputTest : public ::testing::Test, protected SessionFixture {};

TEST_F(OutputTest, PausePromptGoesOutByteForByte) {
  remoteCaller(true);
  console.pressKeys("\r");
  pausePrompt(session);
  EXPECT_EQ(serial.sent, "\r\n" + kWhite + std::string(25, ' ') + "Press [" + kRed + "ENTER" +
                             kWhite + "] to continue..." + "\r\n");
  EXPECT_EQ(console.row(2), std::string(25, ' ') + "Press [ENTER] to continue...");
  EXPECT_EQ(console.screen().attributeAt(2, 33), 12);  // ENTER in light red
  EXPECT_EQ(console.screen().attributeAt(2, 26), 15);
}

TEST_F(OutputTest, MonoCallerNeverGetsAnEscapeAndIsNotCleared) {
  remoteCaller(false);
  send(session, Colour::green, "green ");
  send(session, Colour::yellow, "yellow");
  sendLine(session);
  clearScreen(session, "pending");
  sendLineIn(session, Colour::white, "");
  EXPECT_EQ(serial.sent, "green yellow\r\npending\r\n");
  EXPECT_EQ(serial.sent.find('\x1b'), std::string::npos);
  // The local screen still shows each fragment in its colour.
  EXPECT_EQ(console.screen().attributeAt(1, 1), 10);
  EXPECT_EQ(console.screen().attributeAt(1, 7), 14);
}

TEST_F(OutputTest, ColourCallerGetsCodeBeforeEachFragmentAndClearCode) {
  remoteCaller(true);
  send(session, Colour::cyan, "");
  clearScreen(session, "x");
  send(session, Colour::green, "g");
  sendLine(session);
  EXPECT_EQ(serial.sent, "\x1b[1;36;40m\x1b[2J\x1b[Hx\x1b[1;32;40mg\r\n");
}

TEST_F(OutputTest, LocalModeSendsNothingButDrawsTheSame) {
  state.localMode = true;
  serial.serialOpen(1, 0, 0, 0, 0, flowBoth);
  enableAnsi(session);
  send(session, Colour::red, "Hello ");
  sendLineIn(session, Colour::white, "there");
  sendLine(session);
  EXPECT_EQ(serial.sent, "");
  EXPECT_EQ(console.row(1), "Hello there");
  EXPECT_EQ(console.screen().attributeAt(1, 1), 12);
  EXPECT_EQ(console.screen().attributeAt(1, 7), 15);
  EXPECT_EQ(console.screen().cursorRow(), 3);
}

TEST_F(OutputTest, LongFragmentWrapsLocallyAndGoesOutWhole) {
  remoteCaller(false);
  std::string longText(100, 'a');
  sendLineIn(session, Colour::white, longText);
  EXPECT_EQ(serial.sent, longText + "\r\n");
  EXPECT_EQ(console.row(1), std::string(80, 'a'));
  EXPECT_EQ(console.row(2), std::string(20, 'a'));
  EXPECT_EQ(console.screen().cursorRow(), 3);
}

TEST_F(OutputTest, CarrierLostInAFragmentKeepsItOffTheLine) {
  remoteCaller(true);
  send(session, Colour::white, "first");
  serial.dropCarrier();
  EXPECT_THROW(send(session, Colour::red, "second"), VisitEnded);
  EXPECT_EQ(session.exitReason, exitCarrierLost);
  EXPECT_FALSE(lineInUse(session));
  EXPECT_FALSE(serial.open);
  EXPECT_EQ(serial.sent, kWhite + "first");
  // The whole screen was cleared: the message stands alone on row 2.
  EXPECT_EQ(console.row(1), "");
  EXPECT_EQ(console.row(2), "Carrier Dropped !!!");
  EXPECT_EQ(console.screen().attributeAt(2, 1), 12);
  // Afterwards everything is local only.
  sendLineIn(session, Colour::white, "local only");
  EXPECT_EQ(serial.sent, kWhite + "first");
}

TEST_F(OutputTest, CarrierLostWhileSendingALineEndsAfterTheSends) {
  remoteCaller(false);
  serial.dropCarrierAfterSent(3);
  EXPECT_THROW(sendLineIn(session, Colour::plain, "hello"), VisitEnded);
  EXPECT_EQ(serial.sent, "hel");
  EXPECT_EQ(session.exitReason, exitCarrierLost);
}

}  // namespace
}  // namespace nox
