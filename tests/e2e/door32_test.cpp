// The real door with DOOR32.SYS, as BBS packages hand a caller over: on the
// standard line, or on an inherited socket whose descriptor the file names
// while standard input is /dev/null and standard output the BBS's console.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/pty_door.h"

namespace nox {
namespace {

using testing::PtyDoor;
using testing::PtyDoorOptions;
using testing::TempDir;

constexpr int kSocketFd = 4;  // where the BBS leaves the caller's socket
constexpr std::string_view kPause = "to continue...";
constexpr std::string_view kMainMenu = "of your choice: ";
constexpr int kExitBoundMs = testing::kDoorEndBoundMs;

// As the BBS writes it for a telnet caller on a socket door.
std::string socketDoor32(int handle, std::string_view alias = "alice") {
  return testing::joinedLines({"2", std::to_string(handle), "38400", "Magicka 0.15", "1",
                               "Test Alice", std::string(alias), "10", "240", "1", "1"},
                              "\r\n");
}

PtyDoorOptions door32Door(const TempDir& dir, const std::string& door32, bool callerOnSocket) {
  const std::string base = dir.path().string();
  dir.write("Nox.cfg", "Test BBS\r\nSy\r\nOp\r\n" + base + "/door32.sys\r\n" + base +
                           "/color.scr\r\n" + base + "/mono.bbs\r\nNO\r\nN\r\nU\r\n");
  dir.write("board.txt", "DOOR32\r\n");
  dir.write("door32.sys", door32);
  std::filesystem::copy_file(std::filesystem::path(NOX_SOURCE_DIR) / "data/nox.dat",
                             dir.path() / "nox.dat");
  PtyDoorOptions options;
  options.program = NOXMAN_BINARY;
  options.args = {(dir.path() / "Nox.cfg").string()};
  options.line = testing::LineSetUp::raw;
  options.inheritedSocket = kSocketFd;
  options.callerOnSocket = callerOnSocket;
  return options;
}

bool nonBlocking(int fd) {
  return (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

// What is waiting to be read at fd, without waiting.
std::string waiting(int fd) {
  char buf[256];
  const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

TEST(Door32Socket, VisitOnTheInheritedSocketLeavesTheConsoleAndTheSocketAsFound) {
  TempDir dir;
  PtyDoor door(dir.path(), door32Door(dir, socketDoor32(kSocketFd), true));
  const std::string first = door.readUntil(kPause);
  ASSERT_TRUE(first.ends_with(kPause)) << first;
  EXPECT_TRUE(first.starts_with("\x1b[2J")) << first;
  for (int pause = 1; pause < 4; ++pause) {
    door.type("\r");
    ASSERT_TRUE(door.readUntil(kPause).ends_with(kPause)) << "pause " << pause;
  }
  door.type("\r");
  ASSERT_NE(door.readUntil(kMainMenu).find("4. Exit Game"), std::string::npos);
  door.type("4");
  const std::optional<int> status = door.waitExit(kExitBoundMs);
  ASSERT_TRUE(status.has_value()) << "the door did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_NE(door.received().find("Closing the"), std::string::npos);

  EXPECT_EQ(door.errors(), "") << "the door wrote to the BBS's console";
  EXPECT_NE(dir.read("nox.dat").find("\"alice\","), std::string::npos) << dir.read("nox.dat");
  EXPECT_FALSE(nonBlocking(door.socketDoorEnd())) << "the socket's flags were not restored";
}

// Enter as a telnet client sends it.
const std::string kTelnetEnter("\r\0", 2);

// On to the wager amount from the main menu: play, the intro, the computer
// menu, the story, the action menu's W.
void reachWagerAmount(PtyDoor& door) {
  door.type("1");
  ASSERT_TRUE(door.readUntil(kPause).ends_with(kPause));
  door.type(kTelnetEnter);
  ASSERT_NE(door.readUntil("What do you select? ").find("select? "), std::string::npos);
  door.type("1");
  ASSERT_TRUE(door.readUntil(kPause).ends_with(kPause));
  door.type(kTelnetEnter);
  ASSERT_NE(door.readUntil("se Nox Bazooka").find("Bazooka"), std::string::npos);
  door.type("W");
  ASSERT_NE(door.readUntil("wish to wager? ").find("wager? "), std::string::npos);
}

// Past the titles, the champion and the statistics, Enter at each pause:
// what they showed, or less when a pause did not come.
std::string readTitles(PtyDoor& door) {
  std::string titles;
  for (int pause = 0; pause < 4; ++pause) {
    titles += door.readUntil(kPause);
    if (!titles.ends_with(kPause)) {
      ADD_FAILURE() << "pause " << pause << " did not come";
      break;
    }
    door.type(kTelnetEnter);
  }
  return titles;
}

TEST(Door32Socket, TelnetStreamIsTakenApartAndByte255GoesOutDoubled) {
  TempDir dir;
  // The caller's alias holds byte 255; the statistics screen shows it.
  PtyDoor door(dir.path(), door32Door(dir, socketDoor32(kSocketFd, "Al\xff"), true));
  const std::string titles = readTitles(door);
  EXPECT_NE(titles.find("Al\xff\xff"), std::string::npos) << titles;
  EXPECT_EQ(titles.find("Al\xff\xff\xff"), std::string::npos);
  ASSERT_NE(door.readUntil(kMainMenu).find("4. Exit Game"), std::string::npos);

  // Negotiation split over writes, each carrying a 4 (Exit Game) that only
  // its removal keeps from the main menu: WILL 52, then NAWS 52 x 25.
  const std::string parts[] = {"\xff",
                               "\xfb",
                               "4",
                               "\xff\xfa\x1f",
                               std::string("\0"
                                           "4\0",
                                           3),
                               "\x19\xff",
                               "\xf0"};
  for (const std::string& part : parts) door.type(part);
  door.type("2");
  const std::string board = door.readUntil(kPause);
  EXPECT_NE(board.find("NOX Scores"), std::string::npos) << board;
  EXPECT_EQ(board.find("Please Wait"), std::string::npos) << board;
  door.type(kTelnetEnter);
  ASSERT_NE(door.readUntil(kMainMenu).find("4. Exit Game"), std::string::npos);

  // IAC IAC is one byte 255 in the amount, echoed as IAC IAC.
  ASSERT_NO_FATAL_FAILURE(reachWagerAmount(door));
  door.type(
      "1\xff\xff"
      "0" +
      kTelnetEnter);
  const std::string echoed = door.readUntil("Bonus Number");
  EXPECT_TRUE(
      echoed.starts_with("1\xff\xff"
                         "0\r\n"))
      << echoed;

  door.hangUp();
  ASSERT_TRUE(door.waitExit(kExitBoundMs).has_value()) << "the door is still running";
  EXPECT_NE(dir.read("nox.dat").find("\"Al\xff\","), std::string::npos) << dir.read("nox.dat");
  EXPECT_EQ(door.errors(), "");
}

// A BBS that hands over a plain data socket, its own telnet already taken
// apart, needs --telnet=off, or byte 255 reaches the caller doubled; a
// socket that speaks telnet whatever the comm type says, --telnet=on.
TEST(Door32Socket, TelnetOptionDecidesWhatTheSocketSpeaks) {
  struct Case {
    const char* option;
    char commType;
    bool telnet;
  };
  const Case cases[] = {
      {"--telnet=off", '2', false},
      {"--telnet=on", '1', true},
      {"--telnet=auto", '1', false},
      {"--telnet=auto", '2', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " comm type " + c.commType);
    TempDir dir;
    std::string door32 = socketDoor32(kSocketFd, "Al\xff");
    door32[0] = c.commType;
    PtyDoorOptions options = door32Door(dir, door32, true);
    options.args.insert(options.args.begin(), c.option);
    PtyDoor door(dir.path(), options);
    const std::string titles = readTitles(door);
    EXPECT_NE(titles.find("Al\xff"), std::string::npos) << titles;
    EXPECT_EQ(titles.find("Al\xff\xff") != std::string::npos, c.telnet) << titles;
    door.hangUp();
    ASSERT_TRUE(door.waitExit(kExitBoundMs).has_value()) << "the door is still running";
    EXPECT_EQ(door.errors(), "");
  }
}

TEST(Door32Socket, HangingUpTheSocketSavesTheVisitAndEndsTheDoor) {
  TempDir dir;
  PtyDoor door(dir.path(), door32Door(dir, socketDoor32(kSocketFd), true));
  ASSERT_TRUE(testing::reachMainMenu(door)) << door.received();
  const PtyDoor::Ended ended = door.hangUpAndWaitExit(kExitBoundMs);
  ASSERT_TRUE(ended.status.has_value()) << "the door is still running after the hang-up";
  EXPECT_TRUE(WIFEXITED(*ended.status)) << *ended.status;
  ::testing::Test::RecordProperty("exit_after_hangup_ms", std::to_string(ended.tookMs));
  std::printf("[ socket ] the door ended %lld ms after the hang-up\n", ended.tookMs);
  EXPECT_NE(dir.read("nox.dat").find("\"alice\","), std::string::npos) << dir.read("nox.dat");
  EXPECT_EQ(door.errors(), "");
}

// The same file as a BBS writes it when it runs the door on a pty instead:
// the pty is the line, and the socket (the BBS's own) is never read.
TEST(Door32Socket, LivePtyIsTheLineAndTheNamedSocketIsNeverTouched) {
  TempDir dir;
  PtyDoor door(dir.path(), door32Door(dir, socketDoor32(kSocketFd), false));
  const std::string bbsBytes = "the BBS's own";
  ASSERT_EQ(::write(door.socketCallerEnd(), bbsBytes.data(), bbsBytes.size()),
            static_cast<ssize_t>(bbsBytes.size()));
  ASSERT_TRUE(testing::reachMainMenu(door)) << door.received();
  door.type("4");
  const std::optional<int> status = door.waitExit(kExitBoundMs);
  ASSERT_TRUE(status.has_value()) << "the door did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;

  EXPECT_EQ(waiting(door.socketDoorEnd()), bbsBytes) << "the door read the BBS's socket";
  EXPECT_EQ(waiting(door.socketCallerEnd()), "") << "the door wrote to the BBS's socket";
  EXPECT_FALSE(nonBlocking(door.socketDoorEnd()));
  EXPECT_NE(dir.read("nox.dat").find("\"alice\","), std::string::npos);
}

TEST(Door32Socket, NamedDescriptorThatIsNotOpenIsError68) {
  TempDir dir;
  constexpr int kNotOpen = 9;
  PtyDoor door(dir.path(), door32Door(dir, socketDoor32(kNotOpen), true));
  const std::optional<int> status = door.waitExit(kExitBoundMs);
  ASSERT_TRUE(status.has_value()) << "the door did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
  EXPECT_NE(dir.read("nox.Err").find("68"), std::string::npos) << dir.read("nox.Err");
  const std::string log = dir.read("nox.log");
  EXPECT_NE(log.find("error 68"), std::string::npos) << log;
  EXPECT_NE(log.find("descriptor 9"), std::string::npos) << log;
  EXPECT_EQ(door.received(), "") << "the socket the door was not told of got bytes";
}

}  // namespace
}  // namespace nox
