#include "session/guards.h"

#include <gtest/gtest.h>

#include "session/input.h"
#include "session/output.h"
#include "session/session_fixture.h"

namespace nox {
namespace {

using testing::FakeClock;
using testing::FakeConsole;
using testing::FakeSerial;
using testing::SessionFixture;
using testing::TimedLine;

constexpr std::uint8_t kStatusAttr = 0x1F;  // bright white on blue
constexpr std::uint8_t kLightRed = 0x0C;

const std::string kRed = "\x1b[1;31;40m";
const std::string kYellow = "\x1b[1;33;40m";

// An 80-column row with each text placed from its column.
std::string rowWith(std::initializer_list<std::pair<int, std::string>> fields) {
  std::string row(kScreenCols, ' ');
  for (const auto& [col, text] : fields) row.replace(col - 1, text.size(), text);
  return row;
}

// Runs the handlers of the trap events due now, as a read does between its
// passes; the idle time, due at once, ends the look.
void deliverPendingEvents(Session& s) {
  for (;;) {
    const Event event = nextEvent(s, s.clock.monotonicMs());
    if (event.kind == EventKind::idle) return;
    deliverEvent(s, event);
  }
}

std::string warningBytes(int minutes) {
  return "\r\n** You have " + std::to_string(minutes) + " minutes remaining! **\r\n\r\n";
}

class GuardsTest : public ::testing::Test, protected SessionFixture {
 protected:
  void SetUp() override { testing::caveCaller(state, session, serial); }

  void startVisit() { testing::startVisit(session, serial); }

  void tick() {
    clock.advance(kTickMs);
    deliverPendingEvents(session);
  }
};

struct StatusCase {
  const char* what;
  std::string name;
  std::string label;
  int minutes;
  std::string bbsType;
  int minutesShown;  // a tick has already run when set
  std::string row24;
  std::string row25;
};

TEST_F(GuardsTest, StatusLinesStandAtTheirColumnsInWhiteOnBlue) {
  const std::string status = "NOXMAN Version # 3.0";
  const std::string name27(27, 'N');
  const StatusCase cases[] = {
      {"remote caller", "JOHN SMITH", "Current", 45, "GAP", 0,
       rowWith({{2, "JOHN SMITH"}, {29, status}, {60, "{Current}"}, {76, " 45"}}),
       rowWith({{56, "[F10]=Return to BBS"}})},
      {"local", "SYSOP", "Local", 999, "LOCAL", 0,
       rowWith({{2, "SYSOP"}, {29, status}, {60, "{Local}"}, {76, " 999"}}),
       rowWith({{56, "[F10]=Return to LOCAL"}})},
      {"name ending just before the status text", name27, "Current", 45, "GAP", 0,
       rowWith({{2, name27}, {29, status}, {60, "{Current}"}, {76, " 45"}}),
       rowWith({{56, "[F10]=Return to BBS"}})},
      {"four-digit minutes keep to their field", "JOHN SMITH", "Current", 9999, "GAP", 0,
       rowWith({{2, "JOHN SMITH"}, {29, status}, {60, "{Current}"}, {76, " 9999"}}),
       rowWith({{56, "[F10]=Return to BBS"}})},
  };
  for (const StatusCase& c : cases) {
    SessionFixture fresh;
    fresh.state.userName = c.name;
    fresh.state.connectLabel = c.label;
    fresh.session.minutesLeft = c.minutes;
    fresh.state.bbsType = c.bbsType;
    fresh.console.screen().write("left over from before");
    drawStatusLine(fresh.session);

    const TextScreen& screen = fresh.console.screen();
    EXPECT_EQ(screen.rowText(24), c.row24) << c.what;
    EXPECT_EQ(screen.rowText(25), c.row25) << c.what;
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(screen.rowTextTrimmed(row), "") << c.what;
    for (int row : {24, 25}) {
      for (int col = 1; col <= kScreenCols; ++col) {
        ASSERT_EQ(screen.attributeAt(row, col), kStatusAttr) << c.what << " " << row << ":" << col;
      }
    }
    EXPECT_EQ(screen.windowBottom(), 23) << c.what;
    EXPECT_EQ(screen.cursorRow(), 1) << c.what;
    EXPECT_EQ(screen.cursorCol(), 1) << c.what;
    EXPECT_TRUE(screen.cursorVisible()) << c.what;
  }
}

TEST_F(GuardsTest, LongNamePushesTheFieldsDownARow) {
  // The tab past the name goes to the next row; its line end at the foot of
  // the screen scrolls, so the fields end up on row 24 under the name.
  const std::string name(28, 'L');
  state.userName = name;
  drawStatusLine(session);
  const TextScreen& screen = console.screen();
  EXPECT_EQ(screen.rowText(23), rowWith({{2, name}}));
  EXPECT_EQ(screen.rowText(24),
            rowWith({{29, "NOXMAN Version # 3.0"}, {60, "{Current}"}, {76, " 45"}}));
  EXPECT_EQ(screen.rowText(25), rowWith({{56, "[F10]=Return to BBS"}}));
  EXPECT_EQ(screen.attributeAt(25, 1), kStatusAttr);

  // The counter still lands on the minutes of the fields' row.
  minuteTick(session);
  EXPECT_EQ(screen.rowText(24).substr(75), " 44  ");
}

TEST_F(GuardsTest, CallerGetsOnlyTheClearColourAndLineEndOfTheStatusLines) {
  drawStatusLine(session);
  EXPECT_EQ(serial.sent, "\x1b[2J\x1b[H" + kYellow + "\r\n");

  SessionFixture mono;
  mono.remoteCaller(false);
  drawStatusLine(mono.session);
  EXPECT_EQ(mono.serial.sent, "\r\n");
}

TEST_F(GuardsTest, FiveMinutesLeftWarnThreeTimesThenTheTimeLimitEndsTheVisit) {
  session.minutesLeft = 5;
  startVisit();
  tick();
  EXPECT_EQ(session.minutesLeft, 4);
  EXPECT_EQ(serial.sent, "");
  tick();
  EXPECT_EQ(serial.sent, warningBytes(3));
  tick();
  tick();
  EXPECT_EQ(serial.sent, warningBytes(3) + warningBytes(2) + warningBytes(1));

  clock.advance(kTickMs);
  EXPECT_THROW(deliverPendingEvents(session), VisitEnded);
  EXPECT_EQ(session.exitReason, exitTimeUp);
  EXPECT_EQ(serial.sent, warningBytes(3) + warningBytes(2) + warningBytes(1) + kRed +
                             "Time Limit has been Exceeded!\r\n");
  EXPECT_EQ(console.screen().rowText(24).substr(75), " 0   ");

  // The timer that ended the visit is not delivered again.
  tick();
  EXPECT_EQ(session.minutesLeft, 0);
}

TEST_F(GuardsTest, WarningFollowsTheCurrentLineOnTheLocalScreen) {
  struct Case {
    bool localMode;
    int emptyLinesAfter;
  };
  for (Case c : {Case{false, 2}, Case{true, 1}}) {
    SessionFixture fresh;
    fresh.remoteCaller(true);
    fresh.state.localMode = c.localMode;
    fresh.session.minutesLeft = 4;
    drawStatusLine(fresh.session);
    send(fresh.session, Colour::cyan, "Your choice: ");
    minuteTick(fresh.session);

    EXPECT_EQ(fresh.console.row(1), "Your choice:");
    EXPECT_EQ(fresh.console.row(2), "** You have 3 minutes remaining! **");
    EXPECT_EQ(fresh.console.screen().cursorRow(), 3 + c.emptyLinesAfter) << c.localMode;
    if (c.localMode) {
      EXPECT_EQ(fresh.serial.sent, "");
    }
  }
}

TEST_F(GuardsTest, TimeLimitContinuesTheCurrentLineInRed) {
  session.minutesLeft = 1;
  session.lastWarning = 1;
  drawStatusLine(session);
  send(session, Colour::white, "Your choice: ");
  EXPECT_THROW(minuteTick(session), VisitEnded);
  EXPECT_EQ(console.row(1), "Your choice: Time Limit has been Exceeded!");
  EXPECT_EQ(console.screen().attributeAt(1, 14), kLightRed);
  EXPECT_EQ(console.screen().cursorRow(), 2);
}

TEST_F(GuardsTest, VisitWithNoTimeLeftEndsAtItsFirstTick) {
  for (int minutes : {0, -5}) {
    SessionFixture fresh;
    fresh.remoteCaller(true);
    fresh.session.minutesLeft = minutes;
    armTimerTrap(fresh.session);
    drawStatusLine(fresh.session);
    fresh.clock.advance(kTickMs);
    EXPECT_THROW(deliverPendingEvents(fresh.session), VisitEnded) << minutes;
    EXPECT_EQ(fresh.session.exitReason, exitTimeUp) << minutes;
    EXPECT_NE(fresh.console.text().find("Time Limit has been Exceeded!"), std::string::npos);
  }
}

TEST_F(GuardsTest, CounterFieldIsFiveColumnsAndNothingElseChanges) {
  struct Case {
    int before;
    std::string field;
    bool endsVisit;
  };
  const Case cases[] = {
      {58, " 57  ", false},
      {12346, " 1234", false},
      {0, "-1   ", true},
      {-9999, "-1000", true},
  };
  for (const Case& c : cases) {
    SessionFixture fresh;
    fresh.state.localMode = true;
    fresh.session.minutesLeft = c.before;
    drawStatusLine(fresh.session);
    send(fresh.session, Colour::green, "Wager how much? ");
    TextScreen& screen = fresh.console.screen();
    // The colour comes back from the cell under the cursor, not from before the tick.
    screen.setColour(pcLightCyan, pcBlack);
    const TextScreen before = screen;

    if (c.endsVisit) {
      EXPECT_THROW(minuteTick(fresh.session), VisitEnded) << c.before;
    } else {
      minuteTick(fresh.session);
      EXPECT_EQ(screen.cursorRow(), before.cursorRow()) << c.before;
      EXPECT_EQ(screen.cursorCol(), before.cursorCol()) << c.before;
      EXPECT_TRUE(screen.cursorVisible());
      EXPECT_EQ(screen.attribute(), before.attributeAt(before.cursorRow(), before.cursorCol()));
      for (int row = 1; row <= kScreenRows; ++row) {
        for (int col = 1; col <= kScreenCols; ++col) {
          if (row == 24 && col >= 76) continue;
          ASSERT_EQ(screen.charAt(row, col), before.charAt(row, col)) << row << ":" << col;
          ASSERT_EQ(screen.attributeAt(row, col), before.attributeAt(row, col));
        }
      }
    }
    EXPECT_EQ(screen.rowText(24).substr(75), c.field) << c.before;
    for (int col = 76; col <= 80; ++col) EXPECT_EQ(screen.attributeAt(24, col), kStatusAttr);
    EXPECT_EQ(screen.windowBottom(), 23);
  }
}

TEST_F(GuardsTest, TickAfterTheEightiethColumnKeepsThePendingWrap) {
  state.localMode = true;
  session.minutesLeft = 30;
  drawStatusLine(session);
  send(session, Colour::white, std::string(80, 'A'));
  minuteTick(session);
  send(session, Colour::white, "X");
  // The next character starts the next row instead of overwriting column 80.
  EXPECT_EQ(console.row(1), std::string(80, 'A'));
  EXPECT_EQ(console.row(2), "X");
}

TEST_F(GuardsTest, TicksCountFromTheArmingAndNoneIsLost) {
  session.minutesLeft = 60;
  armTimerTrap(session);
  clock.advance(kTickMs + kTickMs / 2);
  deliverPendingEvents(session);
  EXPECT_EQ(session.minutesLeft, 59);
  clock.advance(kTickMs / 2);  // two minutes after the arming, not after the delivery
  deliverPendingEvents(session);
  EXPECT_EQ(session.minutesLeft, 58);
  clock.advance(3 * kTickMs);  // a long step between passes owes three ticks
  deliverPendingEvents(session);
  EXPECT_EQ(session.minutesLeft, 55);
  EXPECT_EQ(msUntilNextTick(session), kTickMs);
}

TEST(GuardsLineTest, TypedTextSurvivesAWarningAndTheAnswerGoesOn) {
  FakeConsole console;
  FakeClock clock;
  TimedLine serial{clock};
  DoorState state;
  Session session{console, serial, clock, state};
  state.localMode = false;
  session.minutesLeft = 4;
  serial.serialOpen(1, 0, 0, 0, 0, flowBoth);
  armTimerTrap(session);
  serial.arriveKeys("12");
  serial.arriveAt(clock.nowMs + kTickMs, "3");
  serial.arriveAt(clock.nowMs + kTickMs, "\r");

  EXPECT_EQ(readLine(session, kMaxInputLine), "123");
  EXPECT_EQ(serial.sent, "12" + warningBytes(3) + "3\r\n");
  EXPECT_EQ(console.row(1), "12");
  EXPECT_EQ(console.row(2), "** You have 3 minutes remaining! **");
  EXPECT_EQ(console.row(5), "3");
}

TEST_F(GuardsTest, F10InLocalModeNamesDos) {
  state.localMode = true;
  state.bbsName = "DOS";
  takeCommandLine(state, "LOCAL");
  startVisit();
  console.pressF10();
  EXPECT_THROW(readKey(session), VisitEnded);
  EXPECT_EQ(session.exitReason, exitSysopRecall);
  EXPECT_EQ(console.row(3), "Sysop has requested that you return to DOS");
  EXPECT_EQ(console.row(6), "Closing the Door and Returning to DOS");
  EXPECT_EQ(console.row(7), "Please Wait...");
  EXPECT_EQ(serial.sent, "");
}

}  // namespace
}  // namespace nox
