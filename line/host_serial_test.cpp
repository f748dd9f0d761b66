// Which line the real driver opens for ports 1 to 4: the standard line, or
// the descriptor a drop file offers when the standard line is not live.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/door_failure.h"
#include "line/line_kind.h"
#include "line/serial_driver.h"
#include "tests/support/fakes.h"

namespace nox {
namespace {

constexpr int kFlowBoth = 3;

// One end the door may be given and the end the caller holds.
struct Ends {
  int door = -1;
  int caller = -1;
};

std::vector<int> gOpened;

int keep(int fd) {
  EXPECT_GE(fd, 0);
  gOpened.push_back(fd);
  return fd;
}

Ends socketEnds() {
  int s[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
  return {keep(s[0]), keep(s[1])};
}

Ends ptyEnds() {
  const int master = keep(::posix_openpt(O_RDWR | O_NOCTTY));
  ::grantpt(master);
  ::unlockpt(master);
  return {keep(::open(::ptsname(master), O_RDWR | O_NOCTTY)), master};
}

int listeningSocket() {
  const int fd = keep(::socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;  // an abstract name, nothing left on disk
  const std::string name = "noxtest" + std::to_string(::getpid());
  name.copy(addr.sun_path + 1, sizeof addr.sun_path - 2);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(::listen(fd, 1), 0);
  return fd;
}

// Far above what the test opens, so no later open can give it a meaning.
int closedFd() {
  constexpr int kUnused = 987;
  EXPECT_EQ(::fcntl(kUnused, F_GETFD), -1);
  return kUnused;
}

std::string readWithin(int fd, int waitMs) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, waitMs) <= 0) return {};
  char buf[256];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

class CallerLineChoice : public ::testing::Test {
 protected:
  testing::FakeClock clock_;
  void TearDown() override {
    for (int fd : gOpened) ::close(fd);
    gOpened.clear();
  }
};

// The standard line: in and out descriptors, and where the caller reads and
// writes it (-1 when no caller is there).
struct StdLine {
  const char* kind;
  int in, out, caller;
};

StdLine liveSocketLine() {
  const Ends e = socketEnds();
  return {"socket", e.door, e.door, e.caller};
}

StdLine livePtyLine() {
  const Ends e = ptyEnds();
  return {"pseudo-terminal", e.door, e.door, e.caller};
}

StdLine livePipeLine() {
  int toDoor[2], toCaller[2];
  EXPECT_EQ(::pipe(toDoor), 0);
  EXPECT_EQ(::pipe(toCaller), 0);
  for (int fd : {toDoor[0], toDoor[1], toCaller[0], toCaller[1]}) keep(fd);
  // Bytes the door sends are read at toCaller[0]; the test only checks those.
  return {"pipes", toDoor[0], toCaller[1], toCaller[0]};
}

StdLine deadLine() {
  const int null = keep(::open("/dev/null", O_RDWR));
  return {"pipes", null, null, -1};
}

TEST_F(CallerLineChoice, LiveStandardLineWinsAndTheOfferedSocketIsNeverTouched) {
  for (StdLine (*make)() : {livePtyLine, livePipeLine, liveSocketLine}) {
    const StdLine line = make();
    SCOPED_TRACE(line.kind);
    const Ends offered = socketEnds();
    ASSERT_EQ(::write(offered.caller, "bbs", 3), 3);
    const int flagsBefore = ::fcntl(offered.door, F_GETFL);

    auto serial = makeHostSerialDriver(clock_, line.in, line.out);
    serial->serialOfferHandle(offered.door);
    serial->serialUseTelnet(true);
    serial->serialOpen(1, 0, 0, 0, 0, kFlowBoth);
    EXPECT_EQ(serial->lineKindText(), line.kind);
    serial->serialSend("hello");
    serial->serialFlush();
    serial->serialDataWaiting();
    EXPECT_EQ(readWithin(line.caller, 2000), "hello");
    EXPECT_EQ(::fcntl(offered.door, F_GETFL), flagsBefore);
    serial->serialClose();

    EXPECT_EQ(readWithin(offered.caller, 0), "") << "the door wrote to the offered socket";
    char unread[8] = {};
    EXPECT_EQ(::recv(offered.door, unread, sizeof unread, MSG_DONTWAIT), 3);
  }
}

TEST_F(CallerLineChoice, DeadStandardLineGivesTheOfferedHandleBackAsFound) {
  for (Ends (*make)() : {socketEnds, ptyEnds}) {
    const StdLine line = deadLine();
    const Ends offered = make();
    const int flagsBefore = ::fcntl(offered.door, F_GETFL);

    auto serial = makeHostSerialDriver(clock_, line.in, line.out);
    serial->serialOfferHandle(offered.door);
    serial->serialUseTelnet(false);
    serial->serialOpen(1, 0, 0, 0, 0, kFlowBoth);
    const std::string kind(serial->lineKindText());
    SCOPED_TRACE(kind);
    EXPECT_TRUE(kind == "socket" || kind == "pseudo-terminal");
    EXPECT_NE(::fcntl(offered.door, F_GETFL) & O_NONBLOCK, 0) << "in use while open";
    serial->serialSend("to caller");
    serial->serialFlush();
    EXPECT_EQ(readWithin(offered.caller, 2000), "to caller");
    ASSERT_EQ(::write(offered.caller, "k", 1), 1);
    ASSERT_TRUE(testing::waitReadable(clock_, serial->waitFd(), 2000));
    EXPECT_NE(serial->serialDataWaiting(), 0);
    EXPECT_EQ(serial->serialReadByte(), 'k');
    EXPECT_EQ(serial->serialCarrierLost(), 0);
    serial->serialClose();

    EXPECT_EQ(serial->lineKindText(), "none");
    EXPECT_NE(::fcntl(offered.door, F_GETFD), -1) << "the door closed the BBS's descriptor";
    EXPECT_EQ(::fcntl(offered.door, F_GETFL), flagsBefore);
  }
}

// The drop file's telnet word counts only for a socket: a terminal carries
// no telnet stream, whatever the file says.
TEST_F(CallerLineChoice, TelnetIsSpokenOnAnOfferedSocketOnly) {
  struct Case {
    Ends (*make)();
    std::string out;
    std::string in;
  };
  const Case cases[] = {
      {socketEnds, "\xff\xff", "k"},
      {ptyEnds, "\xff", "\xff\xfb\x01k"},
  };
  for (const Case& c : cases) {
    const StdLine line = deadLine();
    const Ends offered = c.make();
    auto serial = makeHostSerialDriver(clock_, line.in, line.out);
    serial->serialOfferHandle(offered.door);
    serial->serialUseTelnet(true);
    serial->serialOpen(1, 0, 0, 0, 0, kFlowBoth);
    SCOPED_TRACE(serial->lineKindText());
    serial->serialSend("\xff");
    serial->serialFlush();
    EXPECT_EQ(readWithin(offered.caller, 2000), c.out);
    ASSERT_EQ(::write(offered.caller, "\xff\xfb\x01k", 4), 4);
    std::string got;
    while (got.size() < c.in.size()) {
      if (!testing::waitReadable(clock_, serial->waitFd(), 10'000)) break;  // the rest never came
      while (serial->serialDataWaiting() != 0) got += static_cast<char>(serial->serialReadByte());
    }
    EXPECT_EQ(got, c.in);
    serial->serialClose();
  }
}

// Telnet holds for whichever line is used, with a descriptor offered or
// without: a live standard line that is a socket speaks it too, a pty never
// does.
TEST_F(CallerLineChoice, TelnetOnALiveStandardSocketToo) {
  for (StdLine (*make)() : {liveSocketLine, livePtyLine}) {
    for (const bool offer : {true, false}) {
      const StdLine line = make();
      SCOPED_TRACE(std::string(line.kind) + (offer ? ", offered" : ", none offered"));
      const Ends offered = socketEnds();
      auto serial = makeHostSerialDriver(clock_, line.in, line.out);
      if (offer) serial->serialOfferHandle(offered.door);
      serial->serialUseTelnet(true);
      serial->serialOpen(1, 0, 0, 0, 0, kFlowBoth);
      serial->serialSend("\xff");
      serial->serialFlush();
      EXPECT_EQ(readWithin(line.caller, 2000),
                std::string(line.kind) == "socket" ? "\xff\xff" : "\xff");
      serial->serialClose();
    }
  }
}

TEST_F(CallerLineChoice, NoUsableLineIsDeviceUnavailable) {
  struct Case {
    const char* what;
    int handle;
  };
  const int null = keep(::open("/dev/null", O_RDWR));
  const Case cases[] = {
      {"no handle", -1},
      {"handle not open", closedFd()},
      {"handle on /dev/null", null},
      {"listening socket", listeningSocket()},
  };
  for (const Case& c : cases) {
    const StdLine line = deadLine();
    auto serial = makeHostSerialDriver(clock_, line.in, line.out);
    serial->serialOfferHandle(c.handle);
    serial->serialUseTelnet(true);
    try {
      serial->serialOpen(1, 0, 0, 0, 0, kFlowBoth);
      ADD_FAILURE() << c.what << ": opened " << serial->lineKindText();
    } catch (const DoorFailure& failure) {
      EXPECT_EQ(failure.errorNumber, 68) << c.what;
      EXPECT_EQ(failure.path,
                c.handle < 0 ? "standard input" : "descriptor " + std::to_string(c.handle))
          << c.what;
      EXPECT_FALSE(failure.systemText.empty()) << c.what;
    }
    EXPECT_EQ(serial->lineKindText(), "none") << c.what;
  }
}

TEST_F(CallerLineChoice, WithoutAnOfferTheStandardLineIsUsedAsItIs) {
  const StdLine line = deadLine();
  auto serial = makeHostSerialDriver(clock_, line.in, line.out);
  EXPECT_EQ(serial->lineKindText(), "none");
  serial->serialOpen(1, 0, 0, 0, 0, kFlowBoth);
  EXPECT_EQ(serial->lineKindText(), "pipes");
  serial->serialOpen(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(serial->lineKindText(), "none");
}

TEST(HostSerialTest, PortZeroIsNoPort) {
  testing::FakeClock clock;
  auto serial = makeHostSerialDriver(clock);
  serial->serialOpen(0, 0, 0, 0, 0, 0);
  serial->serialSend("nothing");
  EXPECT_EQ(serial->serialCarrierLost(), 0);
  EXPECT_EQ(serial->serialDataWaiting(), 0);
  EXPECT_EQ(serial->serialReadByte(), 0);
  EXPECT_EQ(serial->waitFd(), -1);
  serial->serialFlushInput();
  serial->serialClose();
  serial->serialClose();
  EXPECT_EQ(serial->serialCarrierLost(), 0);
}

}  // namespace
}  // namespace nox
