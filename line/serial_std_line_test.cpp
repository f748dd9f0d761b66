#include "line/serial_std_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/signals.h"
#include "tests/support/fakes.h"
#include "tests/support/line_settings.h"

namespace nox {
namespace {

using namespace std::chrono_literals;
using testing::sameSettings;

// The door's ends and the caller's ends of one kind of line.
struct Line {
  int doorIn = -1, doorOut = -1;
  int callerIn = -1, callerOut = -1;  // the caller reads callerIn, writes callerOut
};

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

Line makePty() {
  Line l;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  ::grantpt(master);
  ::unlockpt(master);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  EXPECT_GE(slave, 0);
  l.doorIn = l.doorOut = slave;
  l.callerIn = l.callerOut = master;
  return l;
}

Line makePipes() {
  int toDoor[2], toCaller[2];
  EXPECT_EQ(::pipe(toDoor), 0);
  EXPECT_EQ(::pipe(toCaller), 0);
  return {toDoor[0], toCaller[1], toCaller[0], toDoor[1]};
}

Line makeSocket() {
  int s[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
  return {s[0], s[0], s[1], s[1]};
}

enum class Kind { pty, pipes, socket };

std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
  const char* names[] = {"Pty", "Pipes", "Socket"};
  return names[static_cast<int>(info.param)];
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    ASSERT_GT(n, 0);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// What arrives at fd within waitMs (stops early once want bytes are in);
// with 0, what is there now.
std::string readFor(int fd, int waitMs, std::size_t want = SIZE_MAX) {
  std::string got;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (got.size() < want) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(0, left.count()))) <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

// Bytes the kernel holds for the reader of fd.
std::uint64_t queuedAt(int fd) {
  int n = 0;
  return ::ioctl(fd, FIONREAD, &n) == 0 ? static_cast<std::uint64_t>(n) : 0;
}

// Pumps the line until done() holds, waiting for the next bytes on the
// door's descriptor in between, as the door waits for them, so the line
// looks at it again. Nothing arriving for ten seconds fails the test with
// what was awaited.
template <typename Done>
void pumpUntil(testing::FakeClock& clock, int doorIn, Done done, const char* what) {
  for (;;) {
    if (done()) return;
    if (!testing::waitReadable(clock, doorIn, 10'000)) throw std::runtime_error(what);
  }
}

class StdLineTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    switch (GetParam()) {
      case Kind::pty:
        line_ = makePty();
        break;
      case Kind::pipes:
        line_ = makePipes();
        break;
      case Kind::socket:
        line_ = makeSocket();
        break;
    }
    serial_ = std::make_unique<StdLineSerial>(clock_, line_.doorIn, line_.doorOut);
  }
  void TearDown() override {
    serial_.reset();
    closeFd(line_.doorIn);
    if (line_.doorOut != -1 && line_.doorOut != line_.doorIn) ::close(line_.doorOut);
    closeFd(line_.callerIn);
    if (line_.callerOut != -1 && line_.callerOut != line_.callerIn) ::close(line_.callerOut);
  }
  // Another line of the same kind, for the next case of a table.
  void freshLine() {
    TearDown();
    clock_.onWait = nullptr;
    SetUp();
  }
  void hangUp() {
    if (line_.callerOut != line_.callerIn) closeFd(line_.callerOut);
    closeFd(line_.callerIn);
    line_.callerOut = -1;
  }
  // Pumps the door until it has buffered `count` bytes (the kernel may hand
  // them over in pieces).
  int waitForBuffered(int count) {
    pumpUntil(
        clock_, line_.doorIn, [&] { return serial_->serialDataWaiting() >= count; },
        "bytes buffered");
    return serial_->serialDataWaiting();
  }
  // Sends flow bytes and returns once the door has taken them in: a marker
  // sent after them has been buffered (and is read away again).
  void sendFlowBytes(const std::string& bytes) {
    writeAll(line_.callerOut, bytes + "m");
    waitForBuffered(1);
    ASSERT_EQ(serial_->serialReadByte(), 'm') << "a flow byte was delivered";
  }
  // Until every one of total bytes the caller sent has reached the door's
  // side: taken by the door or held by the kernel for it. A pseudo-terminal
  // passes them on in the background, with nothing to wait on.
  void untilLanded(std::uint64_t total) {
    for (long spins = 0; serial_->bytesTaken() + queuedAt(line_.doorIn) < total; ++spins) {
      if (spins == 100'000'000) throw std::runtime_error("the caller's bytes never landed");
      std::this_thread::yield();
    }
  }
  std::string readDoor(std::size_t n) {
    std::string got;
    while (got.size() < n && waitForBuffered(1) > 0) {
      got += static_cast<char>(serial_->serialReadByte());
    }
    return got;
  }

  Line line_;
  testing::FakeClock clock_;
  std::unique_ptr<StdLineSerial> serial_;
};

INSTANTIATE_TEST_SUITE_P(Kinds, StdLineTest,
                         ::testing::Values(Kind::pty, Kind::pipes, Kind::socket), kindName);

// Out, every byte goes as sent; in, only Enter and Backspace are made the
// door's own: a lone LF is CR, DEL is backspace.
TEST_P(StdLineTest, EveryByteValueTravelsBothWays) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  serial_->serialOpen(1, 0, 0, 0, 0, flowNone);  // no flow control: 17 and 19 are data
  serial_->serialSend(all);
  serial_->serialFlush();
  EXPECT_EQ(readFor(line_.callerIn, 2000, all.size()), all);
  writeAll(line_.callerOut, all);
  std::string expected = all;
  expected['\n'] = '\r';
  expected[127] = '\b';
  EXPECT_EQ(readDoor(all.size()), expected);
  EXPECT_EQ(serial_->serialReadByte(), 0) << "an empty buffer reads as 0";
  EXPECT_EQ(serial_->serialCarrierLost(), 0);
}

// Each way a client sends Enter arrives as one CR, also when its two bytes
// come in separate writes.
TEST_P(StdLineTest, EnterAsClientsSendItIsOneCarriageReturn) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  using namespace std::string_view_literals;
  for (std::string_view enter : {"\r"sv, "\r\n"sv, "\r\0"sv, "\n"sv}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(enter)));
    writeAll(line_.callerOut, std::string("1") + std::string(enter) + "2");
    EXPECT_EQ(readDoor(3), "1\r2");
    writeAll(line_.callerOut, enter.substr(0, 1));
    EXPECT_EQ(readDoor(1), "\r");
    if (enter.size() == 2) writeAll(line_.callerOut, enter.substr(1));
    writeAll(line_.callerOut, "3\x7f");
    EXPECT_EQ(readDoor(2), "3\b");
  }
}

TEST_P(StdLineTest, SendsAreCollectedUntilFlushed) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  serial_->serialSend("\x1b[2J");
  serial_->serialSend("screen");
  EXPECT_EQ(serial_->bytesHanded(), 0u);
  serial_->serialFlush();
  EXPECT_EQ(serial_->bytesHanded(), 10u);
  EXPECT_EQ(readFor(line_.callerIn, 2000, 10), "\x1b[2Jscreen");
  serial_->serialSend("last");
  serial_->serialClose();
  EXPECT_EQ(readFor(line_.callerIn, 2000, 4), "last") << "closing writes what was collected";
}

TEST_P(StdLineTest, FlowBytesFromTheCallerAreNeverDelivered) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  writeAll(line_.callerOut,
           "a\x13"
           "b\x11"
           "c");
  EXPECT_EQ(readDoor(3), "abc");
  EXPECT_EQ(serial_->serialDataWaiting(), 0);
}

// While the caller holds XOFF nothing is sent; its XON lets the output go
// at once, long before the stall limit.
TEST_P(StdLineTest, CallerXoffPausesSendingUntilXon) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  sendFlowBytes("\x13");
  std::string beforeXon = "not asked";
  clock_.onWait = [&](const WaitFor&, std::int64_t) {
    if (clock_.waitsBegun() > 1u) return;
    beforeXon = readFor(line_.callerIn, 0);
    writeAll(line_.callerOut, "\x11");
    untilLanded(serial_->bytesTaken() + 1);
  };
  const std::int64_t start = clock_.nowMs;
  serial_->serialSend("HELLO");
  serial_->serialFlush();
  EXPECT_EQ(beforeXon, "");
  EXPECT_EQ(readFor(line_.callerIn, 2000, 5), "HELLO");
  EXPECT_EQ(clock_.waitsBegun(), 1u);
  EXPECT_LT(clock_.nowMs - start, FdLine::kStallLimitMs);
}

// A caller that never sends XON holds the output for the stall limit, no
// longer, and is not taken for gone.
TEST_P(StdLineTest, HeldXoffIsIgnoredAfterTheStallLimit) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  sendFlowBytes("\x13");
  const std::int64_t start = clock_.nowMs;
  std::int64_t sentBy = -1;
  clock_.onWait = [&](const WaitFor&, std::int64_t) {
    if (sentBy < 0 && !readFor(line_.callerIn, 0).empty()) sentBy = clock_.nowMs - start;
  };
  serial_->serialSend("late");
  serial_->serialFlush();
  EXPECT_EQ(sentBy, -1) << "sent while the XOFF held";
  EXPECT_EQ(clock_.nowMs - start, FdLine::kStallLimitMs);
  EXPECT_EQ(readFor(line_.callerIn, 2000, 4), "late");
  EXPECT_EQ(serial_->serialCarrierLost(), 0);
}

// A line that takes nothing for the stall limit counts as hung up.
TEST_P(StdLineTest, LineThatTakesNothingCountsAsHungUp) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  // A full pseudo-terminal frees room in the background, whenever the
  // kernel gets to it: after the fake clock has jumped the limit, that room
  // is progress and the count starts again. Stopped, it takes nothing.
  if (::isatty(line_.doorOut)) {
    ASSERT_EQ(::tcflow(line_.doorOut, TCOOFF), 0);
  }
  const std::int64_t start = clock_.nowMs;
  serial_->serialSend(std::string(1 << 20, 'x'));  // far beyond any kernel buffer
  EXPECT_EQ(serial_->serialCarrierLost(), 1);
  EXPECT_GE(clock_.nowMs - start, FdLine::kStallLimitMs);
  EXPECT_LT(clock_.nowMs - start, 2 * FdLine::kStallLimitMs);
}

// The limit counts from the last byte the line took: a caller who reads a
// little every 50 s keeps the line alive however long the whole takes.
TEST_P(StdLineTest, ALineThatTakesSlowlyIsNeverHungUp) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowNone);
  const std::string block(1 << 20, 'x');
  std::size_t read = 0;
  clock_.onWait = [&](const WaitFor& what, std::int64_t) {
    clock_.advance(50'000);
    read += readFor(line_.callerIn, 0).size();
    pollfd room{what.writable, POLLOUT, 0};
    ::poll(&room, 1, 10'000);  // until the kernel has passed on what was read
  };
  const std::int64_t start = clock_.nowMs;
  serial_->serialSend(block);
  serial_->serialFlush();
  clock_.onWait = nullptr;
  EXPECT_EQ(serial_->serialCarrierLost(), 0);
  EXPECT_GT(clock_.nowMs - start, 2 * FdLine::kStallLimitMs) << "the whole took longer";
  EXPECT_EQ(read + readFor(line_.callerIn, 2000, block.size() - read).size(), block.size());
}

// A drain ends once the caller has read everything; a pseudo-terminal
// cannot show that, so there only the bound or a hang-up ends it.
TEST_P(StdLineTest, DrainEndsWhenTheCallerHasReadOrHangsUp) {
  enum class Caller { reads, readsNothing, hangsUp };
  struct Case {
    const char* what;
    Caller caller;
    bool endsAtTheBound;
  };
  const bool pty = GetParam() == Kind::pty;
  const Case cases[] = {
      {"the caller reads", Caller::reads, pty},
      {"the caller reads nothing", Caller::readsNothing, true},
      {"the caller hangs up", Caller::hangsUp, false},
  };
  constexpr int kBoundMs = 30'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshLine();
    serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
    serial_->serialSend("bye");
    std::string read = "bye";
    bool acted = false;
    clock_.onWait = [&](const WaitFor&, std::int64_t) {
      if (std::exchange(acted, true)) return;
      if (c.caller != Caller::readsNothing) read = readFor(line_.callerIn, 2000, 3);
      if (c.caller == Caller::hangsUp) hangUp();
    };
    const std::int64_t start = clock_.nowMs;
    serial_->serialDrain(kBoundMs);
    const std::int64_t took = clock_.nowMs - start;
    EXPECT_TRUE(c.endsAtTheBound ? took == kBoundMs : took < kBoundMs) << took << " ms";
    EXPECT_EQ(read, "bye");
    EXPECT_EQ(serial_->serialCarrierLost(), c.caller == Caller::hangsUp ? 1 : 0);
  }
}

// The caller's XON sits behind more type-ahead than the buffer holds: it
// must still be read, or output would stay frozen for the stall limit.
TEST_P(StdLineTest, XonBehindAFullBufferIsSeenAtOnce) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  sendFlowBytes("\x13");
  writeAll(line_.callerOut, std::string(3000, 'k') + "\x11");
  untilLanded(serial_->bytesTaken() + 3001);
  const std::int64_t start = clock_.nowMs;
  serial_->serialSend("HELLO");
  serial_->serialFlush();
  EXPECT_LT(clock_.nowMs - start, FdLine::kStallLimitMs) << "the XON was never read";
  EXPECT_EQ(readFor(line_.callerIn, 2000, 6).find("HELLO") != std::string::npos, true);
  EXPECT_EQ(serial_->serialDataWaiting(), 1024) << "the newest type-ahead is kept";
}

TEST_P(StdLineTest, PausesTheCallerAbove768AndResumesBelow256) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  writeAll(line_.callerOut, std::string(768, 'a'));
  ASSERT_EQ(waitForBuffered(768), 768);
  EXPECT_EQ(serial_->bytesHanded(), 0u) << "768 waiting is not yet too many";
  writeAll(line_.callerOut, "b");
  ASSERT_EQ(waitForBuffered(769), 769);
  EXPECT_EQ(readFor(line_.callerIn, 1000, 1), "\x13");
  for (int i = 0; i < 769 - 256; ++i) serial_->serialReadByte();
  EXPECT_EQ(serial_->serialDataWaiting(), 256);
  EXPECT_EQ(serial_->bytesHanded(), 1u) << "256 left is not yet few enough";
  serial_->serialReadByte();
  EXPECT_EQ(readFor(line_.callerIn, 1000, 1), "\x11");
}

// The caller must be paused, but the line is full: the XOFF waits for room
// a bounded time and is dropped, and the door goes on.
TEST_P(StdLineTest, AFlowByteWaitsForRoomOnlyAWhile) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  if (::isatty(line_.doorOut)) {
    // A pseudo-terminal frees room in the background: stop it instead.
    ASSERT_EQ(::tcflow(line_.doorOut, TCOOFF), 0);
  } else {
    const std::string block(4096, 'f');
    while (::write(line_.doorOut, block.data(), block.size()) > 0) {
    }
    ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
  }
  writeAll(line_.callerOut, std::string(769, 'a'));
  untilLanded(769);
  const std::int64_t start = clock_.nowMs;
  EXPECT_EQ(serial_->serialDataWaiting(), 769);
  EXPECT_GT(clock_.nowMs - start, 0) << "it never waited for room";
  EXPECT_LE(clock_.nowMs - start, 2000);
  EXPECT_EQ(serial_->serialCarrierLost(), 0);
}

// A flood keeps the newest 1024 bytes: the oldest type-ahead is dropped
// whenever the buffer is full, and the reader never stalls.
TEST_P(StdLineTest, FloodOfAMegabyteNeverGrowsTheBuffer) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowNone);
  const std::size_t total = 1 << 20;
  std::string flood(total, '\0');
  for (std::size_t i = 0; i < total; ++i) flood[i] = static_cast<char>('A' + i % 26);
  const std::string newest = "0123456789";  // no letter: it stands only at the end
  flood += newest;
  auto writing = std::async(std::launch::async, [&] { writeAll(line_.callerOut, flood); });
  std::string got;
  int most = 0;
  pumpUntil(
      clock_, line_.doorIn,
      [&] {
        const int waiting = serial_->serialDataWaiting();
        most = std::max(most, waiting);
        for (int i = 0; i < waiting; ++i) got += static_cast<char>(serial_->serialReadByte());
        return got.ends_with(newest);
      },
      "the newest bytes of the flood");
  writing.get();
  EXPECT_LE(most, 1024);
  EXPECT_EQ(most, 1024) << "a flood should fill the buffer";
  EXPECT_LE(got.size(), flood.size());
}

// What the door buffered and what the kernel still holds for it both go:
// the caller types on after the door paused it.
TEST_P(StdLineTest, FlushDiscardsBufferedAndKernelHeldBytes) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  writeAll(line_.callerOut, std::string(2000, 'z'));
  ASSERT_EQ(waitForBuffered(1024), 1024);
  EXPECT_EQ(readFor(line_.callerIn, 1000, 1), "\x13");
  writeAll(line_.callerOut, std::string(1000, 'y'));
  untilLanded(3000);
  EXPECT_GT(queuedAt(line_.doorIn), 0u) << "nothing was left for the kernel to hold";
  clock_.advance(FdLine::kFreshMs);  // the next question comes after the last read
  serial_->serialFlushInput();
  EXPECT_EQ(serial_->serialDataWaiting(), 0);
  EXPECT_EQ(readFor(line_.callerIn, 1000, 1), "\x11") << "an emptied buffer lets the caller go";
  writeAll(line_.callerOut, "k");
  EXPECT_EQ(readDoor(1), "k");
}

// The door learns of the hang-up from its wait on the line, which ends for it.
TEST_P(StdLineTest, HangUpLosesTheCarrierAndDropsSends) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  writeAll(line_.callerOut, "unread");
  waitForBuffered(6);
  hangUp();
  ASSERT_TRUE(testing::waitReadable(clock_, line_.doorIn, 2000));
  EXPECT_EQ(serial_->serialCarrierLost(), 1);
  EXPECT_EQ(serial_->serialDataWaiting(), 0);
  EXPECT_EQ(serial_->serialReadByte(), 0);
  serial_->serialSend("nobody hears this");  // must neither block nor raise SIGPIPE
  EXPECT_EQ(serial_->serialCarrierLost(), 1);
}

// A read that emptied the kernel stands until the door waits or kFreshMs
// pass: the checks of a key and of the next question ask the kernel nothing,
// and neither do the writes of the echo and the screen.
TEST_P(StdLineTest, AReadThatEmptiedTheKernelIsNotRepeatedUntilAWait) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  writeAll(line_.callerOut, "1");
  ASSERT_EQ(waitForBuffered(1), 1);
  ASSERT_EQ(serial_->serialReadByte(), '1');
  writeAll(line_.callerOut, "2");
  untilLanded(2);
  const std::uint64_t taken = serial_->bytesTaken();
  EXPECT_EQ(serial_->serialDataWaiting(), 0);
  EXPECT_EQ(serial_->serialCarrierLost(), 0);
  serial_->serialSend("echo");
  serial_->serialFlush();
  serial_->serialFlushInput();
  EXPECT_EQ(serial_->bytesTaken(), taken) << "the kernel was read again";

  struct Case {
    const char* what;
    void (*pass)(testing::FakeClock&, int doorIn);
  };
  const Case cases[] = {
      {"after a wait", [](testing::FakeClock& c, int in) { testing::waitReadable(c, in, 2000); }},
      {"once the read is old", [](testing::FakeClock& c, int) { c.advance(FdLine::kFreshMs); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.pass(clock_, line_.doorIn);
    EXPECT_EQ(serial_->serialDataWaiting(), 1);
    EXPECT_EQ(serial_->serialReadByte(), '2');
    writeAll(line_.callerOut, "2");
    untilLanded(serial_->bytesTaken() + 1);
  }
}

TEST_P(StdLineTest, HangUpIsSeenWhileSending) {
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  hangUp();
  serial_->serialSend(std::string(100000, 'q'));
  EXPECT_EQ(serial_->serialCarrierLost(), 1);
}

TEST_P(StdLineTest, DescriptorsAreNonBlockingOnlyWhileOpen) {
  const int inFlags = ::fcntl(line_.doorIn, F_GETFL);
  const int outFlags = ::fcntl(line_.doorOut, F_GETFL);
  serial_->serialOpen(1, 0, 0, 0, 0, flowBoth);
  EXPECT_NE(::fcntl(line_.doorIn, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(line_.doorOut, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(serial_->waitFd(), line_.doorIn);
  serial_->serialClose();
  serial_->serialClose();  // a second close does nothing
  EXPECT_EQ(::fcntl(line_.doorIn, F_GETFL), inFlags);
  EXPECT_EQ(::fcntl(line_.doorOut, F_GETFL), outFlags);
  EXPECT_EQ(serial_->waitFd(), -1);
}

// A network bridge that stops sending shows no POLLHUP; only the read of
// 0 bytes tells the caller has gone.
TEST(StdLineSocket, HalfClosedByTheCallerLosesTheCarrier) {
  Line line = makeSocket();
  {
    testing::FakeClock clock;
    StdLineSerial serial(clock, line.doorIn, line.doorOut);
    serial.serialOpen(1, 0, 0, 0, 0, flowBoth);
    ASSERT_EQ(::shutdown(line.callerOut, SHUT_WR), 0);
    EXPECT_EQ(serial.serialCarrierLost(), 1);
  }
  ::close(line.doorIn);
  ::close(line.callerIn);
}

// A socket whose drop file says telnet: commands split across writes are
// taken out, IAC IAC is 255, CR NUL is Enter, and 255 goes out doubled.
TEST(StdLineSocket, TelnetStreamIsFilteredInAndEscapedOut) {
  Line line = makeSocket();
  {
    testing::FakeClock clock;
    StdLineSerial serial(clock, line.doorIn, line.doorOut);
    serial.setTelnet(true);
    serial.serialOpen(1, 0, 0, 0, 0, flowBoth);
    writeAll(line.callerOut, "\xff\xfb");
    writeAll(line.callerOut, std::string("\x01y\xff\xfa\x18\x00VT\0", 9));
    writeAll(line.callerOut, std::string("\xff\xf0\xff\xff\r\0", 6));
    std::string got;
    pumpUntil(
        clock, line.doorIn,
        [&] {
          while (serial.serialDataWaiting() != 0) got += static_cast<char>(serial.serialReadByte());
          return got.size() >= 3;
        },
        "three data bytes");
    EXPECT_EQ(got, "y\xff\r");
    serial.serialSend("\xff!");
    serial.serialFlush();
    EXPECT_EQ(readFor(line.callerIn, 2000, 3), "\xff\xff!");
  }
  ::close(line.doorIn);
  ::close(line.callerIn);
}

TEST(StdLineTty, RawWhileOpenAndRestoredExactlyOnCloseAndDestruction) {
  Line line = makePty();
  termios cooked{};
  ASSERT_EQ(::tcgetattr(line.doorIn, &cooked), 0);
  cooked.c_lflag |= ECHO | ICANON | ISIG;
  cooked.c_iflag |= IXON | ICRNL;
  cooked.c_oflag |= OPOST | ONLCR;
  ASSERT_EQ(::tcsetattr(line.doorIn, TCSANOW, &cooked), 0);
  ASSERT_EQ(::tcgetattr(line.doorIn, &cooked), 0);
  testing::FakeClock clock;
  for (bool byDestructor : {false, true}) {
    SCOPED_TRACE(byDestructor ? "destructor" : "serialClose");
    auto serial = std::make_unique<StdLineSerial>(clock, line.doorIn, line.doorOut);
    serial->serialOpen(1, 0, 0, 0, 0, flowBoth);
    termios now{};
    ASSERT_EQ(::tcgetattr(line.doorIn, &now), 0);
    EXPECT_EQ(now.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(now.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(now.c_oflag & OPOST, 0u);
    // No echo and no line editing: the caller's bytes reach the door as typed.
    writeAll(line.callerOut, "x\r");
    EXPECT_EQ(readFor(line.callerIn, 100), "");
    serial->serialSend("\r\n");
    serial->serialFlush();
    EXPECT_EQ(readFor(line.callerIn, 1000, 2), "\r\n");
    if (byDestructor) {
      serial.reset();
    } else {
      serial->serialClose();
    }
    ASSERT_EQ(::tcgetattr(line.doorIn, &now), 0);
    EXPECT_TRUE(sameSettings(now, cooked));
    ::tcflush(line.doorIn, TCIOFLUSH);
  }
  ::close(line.doorIn);
  ::close(line.callerIn);
}

// A BBS hands the caller's tty on both standard descriptors: one open file
// twice, two opens of one tty, or (rarely) two ttys. Each must be raw and
// non-blocking while open and exactly as found afterwards.
TEST(StdLineTty, TwoDescriptorsAreRawWhileOpenAndRestoredExactly) {
  enum class Second { sameOpenFile, sameTtyOpenedAgain, otherTty };
  for (const Second second : {Second::sameOpenFile, Second::sameTtyOpenedAgain, Second::otherTty}) {
    SCOPED_TRACE(static_cast<int>(second));
    Line first = makePty();
    Line other = makePty();
    int out = -1;
    if (second == Second::sameOpenFile) out = ::dup(first.doorIn);
    if (second == Second::sameTtyOpenedAgain)
      out = ::open(::ptsname(first.callerIn), O_RDWR | O_NOCTTY);
    if (second == Second::otherTty) out = ::dup(other.doorIn);
    ASSERT_GE(out, 0);
    termios found[2]{};
    int flags[2]{};
    const int fds[2] = {first.doorIn, out};
    for (int i = 0; i < 2; ++i) {
      termios cooked{};
      ASSERT_EQ(::tcgetattr(fds[i], &cooked), 0);
      cooked.c_lflag |= ECHO | ICANON | ISIG;
      cooked.c_oflag |= OPOST | ONLCR;
      ASSERT_EQ(::tcsetattr(fds[i], TCSANOW, &cooked), 0);
    }
    // The second descriptor already non-blocking where it is a file of its own.
    if (second != Second::sameOpenFile) ::fcntl(out, F_SETFL, ::fcntl(out, F_GETFL) | O_NONBLOCK);
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(::tcgetattr(fds[i], &found[i]), 0);
      flags[i] = ::fcntl(fds[i], F_GETFL);
    }
    testing::FakeClock clock;
    auto serial = std::make_unique<StdLineSerial>(clock, first.doorIn, out);
    serial->serialOpen(1, 0, 0, 0, 0, flowBoth);
    for (const int fd : fds) {
      termios now{};
      ASSERT_EQ(::tcgetattr(fd, &now), 0);
      EXPECT_TRUE(testing::isRaw(now));
      EXPECT_EQ(now.c_oflag & OPOST, 0u);
      EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    }
    serial->serialSend("\n");
    serial->serialFlush();
    EXPECT_EQ(readFor(second == Second::otherTty ? other.callerIn : first.callerIn, 1000, 1), "\n");
    serial.reset();
    for (int i = 0; i < 2; ++i) {
      termios now{};
      ASSERT_EQ(::tcgetattr(fds[i], &now), 0);
      EXPECT_TRUE(sameSettings(now, found[i])) << i;
      EXPECT_EQ(::fcntl(fds[i], F_GETFL), flags[i]) << i;
    }
    for (int fd : {first.doorIn, first.callerIn, other.doorIn, other.callerIn, out}) ::close(fd);
  }
}

class HangupSignalTest : public ::testing::TestWithParam<int> {
 protected:
  const HangupSignals signals_;
};

INSTANTIATE_TEST_SUITE_P(Signals, HangupSignalTest, ::testing::Values(SIGHUP, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return std::string(p.param == SIGHUP ? "hangup" : "terminate");
                         });

TEST_P(HangupSignalTest, IsRecordedWakesWaitsAndLosesTheCarrier) {
  Line line = makeSocket();
  {
    SystemClock clock;  // the real wait is what a signal must wake
    StdLineSerial serial(clock, line.doorIn, line.doorOut);
    serial.serialOpen(1, 0, 0, 0, 0, flowBoth);
    EXPECT_EQ(serial.serialCarrierLost(), 0);
    ASSERT_EQ(::raise(GetParam()), 0);
    EXPECT_TRUE(hangupSignalled());
    const int fds[] = {serial.waitFd()};
    const std::int64_t start = clock.monotonicMs();
    clock.waitForInput(fds, 30'000);
    EXPECT_LT(clock.monotonicMs() - start, 5'000) << "a signalled wait must return at once";
    EXPECT_EQ(serial.serialCarrierLost(), 1);
  }
  ::close(line.doorIn);
  ::close(line.callerIn);
}

// Armed, SIGPIPE is ignored and the hang-ups are caught; the end of the
// run gives back what was found.
TEST(SignalsTest, SigpipeIsIgnoredWhileArmed) {
  struct sigaction foundPipe {
  }, foundHangup{}, now{};
  ::sigaction(SIGPIPE, nullptr, &foundPipe);
  ::sigaction(SIGHUP, nullptr, &foundHangup);
  {
    const HangupSignals signals;
    ::sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    EXPECT_TRUE(sigpipeIgnored());
    ::sigaction(SIGHUP, nullptr, &now);
    EXPECT_NE(now.sa_handler, foundHangup.sa_handler);
  }
  ::sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, foundPipe.sa_handler);
  EXPECT_FALSE(sigpipeIgnored());
  ::sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, foundHangup.sa_handler);
}

}  // namespace
}  // namespace nox
