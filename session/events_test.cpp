#include "session/events.h"

#include <gtest/gtest.h>

#include "session/session_fixture.h"

namespace nox {
namespace {

using testing::SessionFixture;

// What waits when the stream is asked; each row takes away the event the
// row before it found first.
struct Pending {
  bool f10, tick, idle, localKey, hangUp, bytes;
  EventKind first;
};

TEST(EventsTest, OnePassTakesTheEventsInTheirOrder) {
  const Pending cases[] = {
      {true, true, true, true, true, true, EventKind::sysopKey},
      {false, true, true, true, true, true, EventKind::minuteTick},
      {false, false, true, true, true, true, EventKind::idle},
      {false, false, false, true, true, true, EventKind::localKey},
      {false, false, false, false, true, true, EventKind::hangUp},
      {false, false, false, false, false, true, EventKind::callerBytes},
  };
  for (const Pending& p : cases) {
    SCOPED_TRACE(static_cast<int>(p.first));
    SessionFixture f;
    f.remoteCaller();
    armSysopTrap(f.session);
    armTimerTrap(f.session);
    if (p.f10) f.console.pressF10();
    if (p.tick) f.clock.advance(kTickMs);
    if (p.localKey) f.console.pressKeys("k");
    if (p.bytes) f.serial.arrive("line");
    if (p.hangUp) f.serial.dropCarrier();
    const std::int64_t idleAt = p.idle ? f.clock.nowMs : kNeverMs;
    const Event event = nextEvent(f.session, idleAt);
    EXPECT_EQ(event.kind, p.first);
    EXPECT_EQ(event.atMs, f.clock.nowMs);
    if (p.first == EventKind::localKey) {
      EXPECT_EQ(event.bytes, "k");
    }
    if (p.first == EventKind::callerBytes) {
      EXPECT_EQ(event.bytes, "line");
    }
    EXPECT_EQ(f.clock.waitsBegun(), 0u) << "something was there: no wait";
  }
}

TEST(EventsTest, AnF10BeforeTheArmingRecallsNobody) {
  SessionFixture f;
  f.console.pressF10();
  armSysopTrap(f.session);
  f.console.pressKeys("k");
  EXPECT_EQ(nextEvent(f.session, kNeverMs).kind, EventKind::localKey);
}

// Each tick owed comes on its own, counted from the arming, not from when
// it was taken.
TEST(EventsTest, TicksOwedComeOneByOne) {
  SessionFixture f;
  armTimerTrap(f.session);
  const std::int64_t armed = f.clock.nowMs;
  f.clock.advance(2 * kTickMs + kTickMs / 2);
  f.console.pressKeys("k");
  EXPECT_EQ(nextEvent(f.session, kNeverMs).kind, EventKind::minuteTick);
  EXPECT_EQ(nextEvent(f.session, kNeverMs).kind, EventKind::minuteTick);
  EXPECT_EQ(nextEvent(f.session, kNeverMs).kind, EventKind::localKey);
  EXPECT_EQ(msUntilNextTick(f.session), armed + 3 * kTickMs - f.clock.nowMs);
}

// With nothing there the session blocks once, until the earlier of the next
// tick and the idle time, and what was collected for the caller left first.
TEST(EventsTest, AWaitEndsAtTheNextTickOrTheIdleTime) {
  struct Case {
    std::int64_t idleInMs;
    EventKind kind;
    std::int64_t tookMs;
  };
  const Case cases[] = {
      {5'000, EventKind::idle, 5'000},
      {kTickMs + 1, EventKind::minuteTick, kTickMs},
  };
  for (const Case& c : cases) {
    SessionFixture f;
    f.remoteCaller();
    armTimerTrap(f.session);
    f.serial.serialSend("question? ");
    const std::int64_t start = f.clock.nowMs;
    const Event event = nextEvent(f.session, start + c.idleInMs);
    EXPECT_EQ(event.kind, c.kind);
    EXPECT_EQ(event.atMs - start, c.tookMs);
    EXPECT_EQ(f.clock.waitsBegun(), 1u);
    EXPECT_EQ(f.serial.flushedUpTo, f.serial.sent.size());
  }
}

// The handler of a trap that ends the visit with its own reason disarms it;
// the other trap stays armed.
TEST(EventsTest, AHandlerThatEndsTheVisitDisarmsItsOwnTrap) {
  SessionFixture f;
  f.remoteCaller();
  f.session.minutesLeft = 1;
  armSysopTrap(f.session);
  armTimerTrap(f.session);
  f.clock.advance(kTickMs);
  const Event tick = nextEvent(f.session, kNeverMs);
  ASSERT_EQ(tick.kind, EventKind::minuteTick);
  EXPECT_THROW(deliverEvent(f.session, tick), VisitEnded);
  EXPECT_FALSE(f.session.traps.timerArmed);
  EXPECT_TRUE(f.session.traps.sysopArmed);
  f.console.pressF10();
  const Event recall = nextEvent(f.session, kNeverMs);
  ASSERT_EQ(recall.kind, EventKind::sysopKey);
  EXPECT_THROW(deliverEvent(f.session, recall), VisitEnded);
  EXPECT_EQ(f.session.exitReason, exitSysopRecall);
  EXPECT_FALSE(f.session.traps.sysopArmed);
}

}  // namespace
}  // namespace nox
