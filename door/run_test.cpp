#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>

#include "door/run.h"
#include "line/charset_probe.h"
#include "session/output.h"
#include "tests/support/door_fixture.h"
#include "tests/support/occurrences.h"

namespace nox {
namespace {

using testing::DoorFixture;
using testing::TempDir;
using testing::writeCaveDoor;

class RunTest : public ::testing::Test, protected DoorFixture {
 protected:
  TempDir dir;
  bool screenShows(const std::string& text) const {
    return console.text().find(text) != std::string::npos;
  }
};

TEST_F(RunTest, EmptyOrBlankCommandLineShowsTheMessageAndTouchesNothing) {
  for (std::string tail : {"", "   "}) {
    DoorFixture fresh;
    EXPECT_EQ(runDoor(fresh.door, tail), statusInvalidCommand);
    EXPECT_EQ(fresh.console.row(1), "");
    EXPECT_EQ(fresh.console.row(2), "Invalid command line parameters.");
    EXPECT_EQ(fresh.console.screen().cursorRow(), 4);
    EXPECT_EQ(fresh.serial.openCount, 0);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(RunTest, CommandTailIsTheArgumentsJoinedBySingleBlanks) {
  EXPECT_EQ(commandTail({"/doors/nox", "node 1/Nox.cfg"}), "/doors/nox node 1/Nox.cfg");
  EXPECT_EQ(commandTail({}), "");
}

TEST_F(RunTest, LocalInSmallLettersTakesTheLocalDefaults) {
  dir.write("nox.dat", "\"\",\"\",\"\"\r\n");
  int status = runDoor(door, "  local");
  const DoorState& s = door.state;
  EXPECT_EQ(s.commandLine, "LOCAL");
  EXPECT_EQ(s.runMode, RunMode::local);
  EXPECT_TRUE(s.localMode);
  EXPECT_EQ(s.userName, "SYSOP");
  EXPECT_EQ(s.bbsName, "DOS");
  EXPECT_EQ(s.bbsType, "LOCAL");
  EXPECT_EQ(s.playLimit, PlayLimit::unlimited);
  EXPECT_EQ(s.graphicsMode, "COLOR");
  EXPECT_EQ(s.graphics, Graphics::colour);
  EXPECT_EQ(s.connectLabel, "Local");
  EXPECT_TRUE(console.attached);
  EXPECT_EQ(serial.openCount, 0);  // no port in LOCAL mode
  EXPECT_EQ(status, statusVisitEnded);
  EXPECT_TRUE(screenShows("               Closing the Door and Returning to DOS"));
  EXPECT_TRUE(screenShows("                    Please Wait..."));
}

TEST_F(RunTest, LocalWithATrailingBlankIsAPathThatFails) {
  dir.write("nox.dat", "\"\",\"\",\"\"\r\n");
  int status = runDoor(door, "LOCAL ");
  EXPECT_EQ(door.state.commandLine, "LOCAL ");
  EXPECT_EQ(door.session.exitReason, exitFailure);
  EXPECT_EQ(status, statusFailure);
  EXPECT_EQ(serial.openCount, 0);
  EXPECT_TRUE(screenShows("Closing the Door and Returning to"));
}

TEST_F(RunTest, MissingOrShortConfigurationEndsThroughTheErrorTrap) {
  dir.write("short.cfg", "BBS\r\nA\r\nB\r\n");
  for (std::string path : {"missing.cfg", "short.cfg"}) {
    DoorFixture fresh;
    EXPECT_EQ(runDoor(fresh.door, path), statusFailure) << path;
    EXPECT_EQ(fresh.door.session.exitReason, exitFailure);
    EXPECT_EQ(fresh.serial.openCount, 0);
    EXPECT_EQ(fresh.serial.sent, "");
  }
}

TEST_F(RunTest, CarrierGoneAtTheStartTakesTheFastExit) {
  writeCaveDoor(dir, "45");
  serial.dropCarrier();
  std::string before = dir.read("nox.dat");
  EXPECT_EQ(runDoor(door, dir.path().string() + "/NOX.CFG"), statusVisitEnded);
  EXPECT_EQ(serial.openPort, 1);
  EXPECT_EQ(serial.openFlow, 3);
  EXPECT_EQ(serial.openSpeed, 0);
  EXPECT_EQ(serial.closeCount, 1);
  EXPECT_EQ(serial.sent, "");
  EXPECT_EQ(console.row(1), "Carrier Dropped !!!");
  EXPECT_EQ(console.row(3), "Closing the Door and Returning to BBS!");
  EXPECT_EQ(console.row(5), "Using fast exit to save data...");
  EXPECT_EQ(dir.read("nox.dat"), before);
  EXPECT_FALSE(dir.exists("nox.Err"));
}

TEST_F(RunTest, RemoteCallerGetsTheClosingTextAndThePortIsHandedBack) {
  writeCaveDoor(dir, "45");
  EXPECT_EQ(runDoor(door, "nox.cfg"), statusVisitEnded);
  EXPECT_EQ(door.state.userName, "JOHN SMITH");
  EXPECT_EQ(door.state.minutesLeft, 43) << "as the drop file gave them";
  EXPECT_EQ(door.session.minutesLeft, 40);  // 43 at the start, three idle minutes
  EXPECT_EQ(door.session.exitReason, exitIdle);
  EXPECT_NE(
      serial.sent.find("Closing the \x1b[1;37;40mDoor and Returning to \x1b[1;31;40mTHE CAVE\r\n"),
      std::string::npos);
  EXPECT_EQ(serial.closeCount, 1);
  EXPECT_FALSE(console.attached);
}

// BBS packages write comm type 0 for remote callers: the visit is remote,
// and the driver hears where the caller may be before it opens the line.
TEST_F(RunTest, Door32CallerIsRemoteAndTheLineIsOfferedBeforeItOpens) {
  writeCaveDoor(dir, "45");
  dir.write("board.txt", "DOOR32\r\n");
  for (const auto& [commType, handle, telnet] :
       {std::tuple{"0", -1, false}, std::tuple{"2", 7, true}}) {
    DoorFixture fresh;
    dir.write("DOOR.SYS", std::string(commType) +
                              "\r\n7\r\n38400\r\nBBS\r\n1\r\nJohn Smith\r\n"
                              "JOHNNY\r\n10\r\n45\r\n1\r\n3\r\n");
    EXPECT_EQ(runDoor(fresh.door, "nox.cfg"), statusVisitEnded);
    EXPECT_EQ(fresh.door.state.userName, "JOHNNY");
    EXPECT_FALSE(fresh.door.state.localMode);
    EXPECT_FALSE(fresh.console.attached);
    EXPECT_EQ(fresh.serial.openPort, 1);
    EXPECT_EQ(fresh.serial.offersAtOpen, 1);
    EXPECT_EQ(fresh.serial.offeredHandle, handle);
    EXPECT_EQ(fresh.serial.offeredTelnet, telnet);
    EXPECT_NE(fresh.serial.sent.find("Closing the"), std::string::npos) << "the caller saw nothing";
  }
}

// A terminal that cannot show the local screen: neither LOCAL nor a caller
// logged on at the BBS console has anything else to play on, and both end at
// once, before anything is played. The logon is a failure the console, the
// log and nox.Err are told of; LOCAL says so on standard error alone.
TEST_F(RunTest, UnusableConsoleEndsLocalAndALocalLogonAtOnce) {
  console.attachProblem = "TERM=dumb cannot move the cursor";
  dir.write("nox.dat", "\"\",\"\",\"\"\r\n");
  EXPECT_EQ(runDoor(door, "LOCAL"), statusFailure);
  EXPECT_EQ(door.consoleProblem, "TERM=dumb cannot move the cursor");
  EXPECT_EQ(console.text().find_first_not_of('\n'), std::string::npos) << console.text();
  EXPECT_FALSE(dir.exists("nox.Err"));
  EXPECT_FALSE(dir.exists("nox.log"));
  EXPECT_EQ(dir.read("nox.dat"), "\"\",\"\",\"\"\r\n");

  DoorFixture logon;
  std::ostringstream shell;
  logon.door.shellOutput = [&]() -> std::ostream& { return shell; };
  logon.console.attachProblem = console.attachProblem;
  writeCaveDoor(dir, "45", "COM0:");
  const std::string players = dir.read("nox.dat");
  EXPECT_EQ(runDoor(logon.door, "nox.cfg"), statusFailure);
  EXPECT_EQ(shell.str(),
            "Please notify SYSOP, Program failure in NOXMAN\r\nError  68\r\nA local logon needs a "
            "terminal that can show the door's 80x25 screen.\r\n");
  EXPECT_EQ(logon.console.text().find("V e r s i o n"), std::string::npos) << "played headless";
  EXPECT_NE(dir.read("nox.log").find("failure: error 68 (device unavailable): show the local "
                                     "screen of a local logon: TERM=dumb cannot move the cursor"),
            std::string::npos)
      << dir.read("nox.log");
  EXPECT_NE(dir.read("nox.Err").find("NOXMAN ERROR 68 "), std::string::npos);
  EXPECT_EQ(dir.read("nox.dat"), players);
}

// The sysop's character set reaches colour callers only.
TEST_F(RunTest, Utf8ChoiceTranslatesAColourCallerAndNotAMonoOne) {
  auto visit = [&](Charset charset, bool colour) {
    writeCaveDoor(dir, "45");
    // A name with a PC letter: mono callers get no drawings, but their name.
    std::string drop = dir.read("DOOR.SYS");
    drop.replace(drop.find("JOHN SMITH"), 10, "J\x99RG SMITH");
    if (!colour) drop.replace(drop.find("\nGR\n"), 4, "\nNG\n");
    dir.write("DOOR.SYS", drop);
    DoorFixture f;
    f.door.state.charset = charset;
    f.serial.arriveKeys("\r\r\r\r4");  // through the titles and statistics, then leave
    runDoor(f.door, "nox.cfg");
    return f.serial.sent;
  };
  const std::string codePage = visit(Charset::cp437, true);
  const std::string utf8 = visit(Charset::utf8, true);
  ASSERT_NE(codePage.find("\xC9\xBB"), std::string::npos) << "the title's ╔╗ as PC bytes";
  EXPECT_EQ(utf8.find("\xC9\xBB"), std::string::npos);
  EXPECT_EQ(utf8, cp437TextToUtf8(codePage));
  const std::string mono = visit(Charset::cp437, false);
  ASSERT_NE(mono.find("J\x99RG SMITH"), std::string::npos);
  EXPECT_EQ(visit(Charset::utf8, false), mono);
  EXPECT_EQ(visit(Charset::detect, false), mono) << "a mono caller is not asked";
}

// A colour caller whose terminal never answers the probe costs the visit
// the probe's half second and nothing more: asked once, the first title
// follows on the door's clock.
TEST_F(RunTest, ASilentTerminalHoldsTheFirstTitleBackByTheProbeAlone) {
  writeCaveDoor(dir, "45");
  DoorFixture f;
  f.door.state.charset = Charset::detect;
  std::int64_t askedAt = -1, titleAt = -1;
  f.clock.onWait = [&](const WaitFor&, std::int64_t) {
    if (askedAt < 0 && f.serial.sent.find("\x1b[6n") != std::string::npos) {
      askedAt = f.clock.monotonicMs();
    }
    if (titleAt < 0 && f.serial.sent.find("to continue") != std::string::npos) {
      titleAt = f.clock.monotonicMs();
      f.serial.dropCarrier();
    }
  };
  runDoor(f.door, "nox.cfg");
  ASSERT_GE(askedAt, 0) << "never asked";
  ASSERT_GE(titleAt, 0) << f.serial.sent;
  EXPECT_EQ(titleAt - askedAt, kCharsetProbeMs);
  EXPECT_EQ(testing::occurrences(f.serial.sent, "\x1b[6n"), 1u);
  EXPECT_NE(dir.read("nox.log").find("character set: code page 437"), std::string::npos);
}

// A remote caller of a BBS named THE CAVE, at the end of a visit.
void endingVisit(DoorFixture& f) {
  f.remoteCaller(true);
  DoorState& s = f.door.state;
  s.bbsName = "THE CAVE";
  s.commandLine = "NOX.CFG";
  s.colorBulletinPath = "color.ans";
  s.monoBulletinPath = "mono.asc";
  s.minutesLeft = 30;
  f.door.session.minutesLeft = s.minutesLeft;
}

class ShutdownTest : public RunTest {
 protected:
  void SetUp() override {
    endingVisit(*this);
    dir.write("nox.dat", "\"\",\"\",\"\"\r\n");
  }
};

TEST_F(ShutdownTest, ScoreBoardQuestionOnlyAtTheEndOfTheDay) {
  for (ExitReason reason : {exitQuit, exitBeaten, exitTimeUp, exitNoRoom, exitSysopRecall}) {
    DoorFixture fresh;
    endingVisit(fresh);
    fresh.door.session.exitReason = reason;
    EXPECT_EQ(closeVisit(fresh.door), statusVisitEnded);
    EXPECT_EQ(fresh.serial.sent.find("score's"), std::string::npos) << reason;
    EXPECT_EQ(fresh.serial.closeCount, 1);
  }
}

// The last screen is drained for every caller on a line; it is also held
// for the reader after the closing texts that no pause prompt came before.
TEST_F(ShutdownTest, LastScreenIsDrainedAndHeldWhereNoPauseCameBefore) {
  struct Case {
    ExitReason reason;
    bool held;
  };
  const Case cases[] = {
      {exitNoRoom, true},      {exitOncePerDay, true}, {exitIdle, true},  {exitTimeUp, true},
      {exitSysopRecall, true}, {exitBeaten, true},     {exitQuit, false}, {exitFailure, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorFixture fresh;
    endingVisit(fresh);
    fresh.door.session.exitReason = c.reason;
    const std::int64_t start = fresh.clock.nowMs;
    closeVisit(fresh.door);
    EXPECT_EQ(fresh.serial.drains, std::vector<int>{kCloseDrainMs});
    EXPECT_EQ(fresh.serial.flushedUpTo, fresh.serial.sent.size()) << "the closing text went out";
    const std::int64_t waited = fresh.clock.nowMs - start;
    if (c.held) {
      EXPECT_GE(waited, kCloseHoldMs);
    } else {
      EXPECT_LT(waited, kCloseHoldMs);
    }
    EXPECT_EQ(fresh.serial.closeCount, 1);
  }
}

TEST_F(ShutdownTest, NoWaitWithoutACallerOnALine) {
  for (bool localLogon : {true, false}) {
    DoorFixture fresh;
    endingVisit(fresh);
    if (localLogon) {
      fresh.door.state.localMode = true;  // LOCAL or a local logon
    } else {
      fresh.door.state.portNumber = 0;  // a drop file naming no port
    }
    fresh.door.session.exitReason = exitSysopRecall;
    const std::int64_t start = fresh.clock.nowMs;
    EXPECT_EQ(closeVisit(fresh.door), statusVisitEnded);
    EXPECT_TRUE(fresh.serial.drains.empty()) << localLogon;
    EXPECT_EQ(fresh.clock.nowMs, start) << localLogon;
  }
}

TEST_F(ShutdownTest, AHangUpEndsTheHoldAtOnceAndSavesNothingMore) {
  door.session.exitReason = exitOncePerDay;
  const std::string before = dir.read("nox.dat");
  serial.dropCarrierOnDrain = true;  // the caller goes once the closing text is out
  const std::int64_t start = clock.nowMs;
  EXPECT_EQ(closeVisit(door), statusVisitEnded);
  EXPECT_LT(clock.nowMs - start, kCloseHoldMs);
  EXPECT_EQ(door.session.exitReason, exitOncePerDay) << "a hang-up after the text ends no new run";
  EXPECT_EQ(dir.read("nox.dat"), before);
}

TEST_F(ShutdownTest, AnsweringNSkipsTheScoreBoard) {
  door.session.exitReason = exitEndOfDay;
  serial.arriveKeys("n");
  EXPECT_EQ(closeVisit(door), statusVisitEnded);
  EXPECT_TRUE(screenShows("                    Do you wish to see the score's (Y) / N : N"));
  EXPECT_TRUE(screenShows("                    See you later..."));
  EXPECT_TRUE(screenShows("Closing the Door and Returning to THE CAVE"));
}

TEST_F(ShutdownTest, F10DuringTheQuestionRunsTheShutdownAgainAsARecall) {
  door.session.exitReason = exitEndOfDay;
  door.session.traps.sysopArmed = true;
  console.pressF10();
  EXPECT_EQ(closeVisit(door), statusVisitEnded);
  EXPECT_EQ(door.session.exitReason, exitSysopRecall);
  EXPECT_TRUE(screenShows("Sysop has requested that you return to THE CAVE"));
  EXPECT_EQ(serial.closeCount, 1);
}

TEST_F(ShutdownTest, UnansweredQuestionEndsAsIdle) {
  door.session.exitReason = exitEndOfDay;
  door.session.traps.timerArmed = true;
  door.session.traps.nextTickMs = clock.nowMs + 60'000;
  EXPECT_EQ(closeVisit(door), statusVisitEnded);
  EXPECT_EQ(door.session.exitReason, exitIdle);
  EXPECT_TRUE(screenShows("No input in 3 minutes!"));
}

TEST_F(ShutdownTest, CarrierLostInTheClosingTextIsNotClosedTwice) {
  door.session.exitReason = exitSysopRecall;
  serial.dropCarrierAfterSent(5);
  EXPECT_EQ(closeVisit(door), statusVisitEnded);
  EXPECT_EQ(door.session.exitReason, exitCarrierLost);
  EXPECT_FALSE(lineInUse(door.session));
  EXPECT_EQ(serial.closeCount, 1);
  EXPECT_TRUE(screenShows("Closing the Door and Returning to THE CAVE"));
}

}  // namespace
}  // namespace nox
