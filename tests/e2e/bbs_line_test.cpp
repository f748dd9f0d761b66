// The real door in BBS mode with the caller on a pseudo-terminal, as a BBS
// on this host starts it: the pty slave as standard input and output.
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/text_rules.h"
#include "records/money.h"
#include "tests/support/door_fixture.h"
#include "tests/support/pty_door.h"

namespace nox {
namespace {

using Ms = std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;
using testing::PtyDoor;
using testing::TempDir;

constexpr const char* kCaller = "Joe Caller";
const std::string kPausePrompt =
    "\r\n\x1b[1;37;40m                         Press [\x1b[1;31;40mENTER\x1b[1;37;40m] to "
    "continue...";
constexpr int kExitBoundMs = testing::kDoorEndBoundMs;

// Writes a GAP door directory in dir; the door is to start on a cooked line,
// as a BBS leaves it.
testing::PtyDoorOptions onCookedLine(const TempDir& dir, bool controllingTty) {
  testing::writeGapDoor(dir, kCaller, 30, std::filesystem::path(NOX_SOURCE_DIR) / "data/nox.dat");
  return {NOXMAN_BINARY,
          {(dir.path() / "Nox.cfg").string()},
          {},
          controllingTty,
          testing::LineSetUp::cooked};
}

bool everyLineFeedAfterCarriageReturn(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return bytes.find("\r\r\n") == std::string::npos;
}

std::string savedRow() {
  return "\"" + std::string(kCaller) + "\",\"" + SystemClock().dateText() + "\"";
}

TEST(BbsLineTest, VisitOnTheLineIsRawExactAndHandsTheLineBack) {
  TempDir dir;
  PtyDoor door(dir.path(), onCookedLine(dir, true));
  const std::string first = door.readUntil(kPausePrompt);
  ASSERT_TRUE(first.ends_with(kPausePrompt)) << first;
  EXPECT_TRUE(first.starts_with("\x1b[2J\x1b[H")) << first;
  EXPECT_TRUE(everyLineFeedAfterCarriageReturn(first)) << first;

  const termios running = door.lineSettings();
  EXPECT_EQ(running.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(running.c_oflag & OPOST, 0u);
  EXPECT_EQ(running.c_iflag & (IXON | ICRNL), 0u);

  // Enter through the two titles, the champion and the statistics; 4 leaves.
  for (const char* marker : {"< NOXMAN >", "Last Months Nox Champion", "Your Nox Statistics"}) {
    door.type("\r");
    const std::string screen = door.readUntil(kPausePrompt);
    EXPECT_NE(screen.find(marker), std::string::npos) << screen;
    EXPECT_TRUE(everyLineFeedAfterCarriageReturn(screen)) << screen;
  }
  door.type("\r");
  EXPECT_NE(door.readUntil("of your choice: ").find("4. Exit Game"), std::string::npos);
  door.type("4");
  EXPECT_TRUE(door.readUntil("Please Wait...").starts_with("4\r\n"));
  const std::optional<int> status = door.waitExit(kExitBoundMs);
  ASSERT_TRUE(status.has_value()) << "the door did not end";
  EXPECT_TRUE(WIFEXITED(*status)) << *status;

  const termios after = door.lineSettings();
  const termios& found = door.settingsAtStart();
  EXPECT_EQ(after.c_iflag, found.c_iflag);
  EXPECT_EQ(after.c_oflag, found.c_oflag);
  EXPECT_EQ(after.c_cflag, found.c_cflag);
  EXPECT_EQ(after.c_lflag, found.c_lflag);
  EXPECT_NE(dir.read("nox.dat").find(savedRow()), std::string::npos) << dir.read("nox.dat");
  EXPECT_EQ(dir.read("stderr.txt"), "");
}

// The console library and the crypto library are loaded only by what needs
// them; a caller's door maps neither.
TEST(BbsLineTest, ADoorBehindABbsMapsNoConsoleOrCryptoLibrary) {
  TempDir dir;
  PtyDoor door(dir.path(), onCookedLine(dir, true));
  ASSERT_TRUE(door.readUntil(kPausePrompt).ends_with(kPausePrompt));
  std::ostringstream maps;
  maps << std::ifstream("/proc/" + std::to_string(door.pid()) + "/maps").rdbuf();
  ASSERT_NE(maps.str().find("noxman"), std::string::npos) << maps.str();
  for (const char* library :
       {"libncurses", "libtinfo", "libsodium", "noxman-console.so", "noxman-signing.so"}) {
    EXPECT_EQ(maps.str().find(library), std::string::npos) << library;
  }
}

TEST(BbsLineTest, CallerXoffHoldsTheNextScreenUntilXon) {
  TempDir dir;
  PtyDoor door(dir.path(), onCookedLine(dir, true));
  ASSERT_TRUE(door.readUntil(kPausePrompt).ends_with(kPausePrompt));
  door.type("\x13\r");
  EXPECT_EQ(door.readFor(500), "") << "the door sent while the caller held XOFF";
  door.type("\x11");
  const std::string next = door.readUntil(kPausePrompt);
  EXPECT_NE(next.find("< NOXMAN >"), std::string::npos) << next;
  EXPECT_EQ(next.find('\x13'), std::string::npos);
}

// With the line as controlling terminal the hang-up also brings SIGHUP;
// without it the door must notice the dead line by itself.
class BbsHangUpTest : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Ttys, BbsHangUpTest, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "Controlling" : "Plain"; });

TEST_P(BbsHangUpTest, HangingUpSavesTheVisitAndEndsTheDoorPromptly) {
  TempDir dir;
  PtyDoor door(dir.path(), onCookedLine(dir, GetParam()));
  // At the main menu the caller has been admitted, so the visit counts.
  ASSERT_TRUE(testing::reachMainMenu(door)) << door.received();
  const PtyDoor::Ended ended = door.hangUpAndWaitExit(kExitBoundMs);
  ASSERT_TRUE(ended.status.has_value()) << "the door is still running after a hang-up";
  EXPECT_TRUE(WIFEXITED(*ended.status)) << *ended.status;
  ::testing::Test::RecordProperty("exit_after_hangup_ms", std::to_string(ended.tookMs));
  EXPECT_NE(dir.read("nox.dat").find(savedRow()), std::string::npos) << dir.read("nox.dat");
  EXPECT_EQ(dir.read("stderr.txt"), "");
}

// A BBS that relays the line in 50 ms steps and stops the moment the door
// exits: the door's last screen must be with the caller before it ends.
TEST(BbsLineTest, TheClosingTextArrivesBeforeTheDoorEnds) {
  TempDir dir;
  PtyDoor door(dir.path(), onCookedLine(dir, true));
  ASSERT_TRUE(testing::reachMainMenu(door)) << door.received();
  door.type("4");
  const std::optional<int> status = door.relayUntilExit(kExitBoundMs, 50);
  ASSERT_TRUE(status.has_value()) << "the door did not end";
  const std::string& got = door.received();
  EXPECT_TRUE(got.ends_with("Please Wait...\r\n\x1b[1;37;40m\r\n"))
      << ::testing::PrintToString(got.substr(got.size() - std::min<std::size_t>(120, got.size())));
}

// A caller refused for the day gets no pause before the closing text: the
// door keeps the screen about two seconds after it, then ends.
TEST(BbsLineTest, ARefusedCallerCanReadWhyBeforeTheDoorEnds) {
  TempDir dir;
  const testing::PtyDoorOptions options = onCookedLine(dir, true);
  {
    PtyDoor first(dir.path(), options);  // plays today and quits
    ASSERT_TRUE(first.waitForAnswering("of your choice: ", "to continue...", "\r", 10'000));
    first.type("4");
    ASSERT_TRUE(first.waitExit(kExitBoundMs).has_value());
  }
  std::string config = dir.read("Nox.cfg");
  ASSERT_TRUE(config.ends_with("\r\nU\r\n"));
  dir.write("Nox.cfg", config.substr(0, config.size() - 3) + "O\r\n");  // once a day

  PtyDoor door(dir.path(), options);
  ASSERT_TRUE(door.waitForAnswering("Please Wait...", "to continue...", "\r", 10'000));
  const auto shownAt = SteadyClock::now();
  const std::optional<int> status = door.relayUntilExit(kExitBoundMs + 2000, 50);
  const auto heldMs = std::chrono::duration_cast<Ms>(SteadyClock::now() - shownAt).count();
  ASSERT_TRUE(status.has_value()) << "the door did not end";
  const std::string& got = door.received();
  EXPECT_NE(got.find("once a day..."), std::string::npos);
  EXPECT_TRUE(got.ends_with("Please Wait...\r\n\x1b[1;37;40m\r\n"));
  EXPECT_GE(heldMs, 1500) << "the refusal was not kept on the screen";
}

// A caller who answers each prompt once it has arrived, ending every answer
// with enter as the client sends it.
class Caller {
 public:
  Caller(PtyDoor& door, std::string enter) : door_(door), enter_(std::move(enter)) {}
  std::string answer(std::string_view prompt, const std::string& keys) {
    std::string screen = door_.readUntil(prompt);
    EXPECT_TRUE(screen.ends_with(prompt)) << "no " << prompt << " in " << screen;
    door_.type(keys + enter_);
    return screen;
  }
  // From the title to the wager amount; returns the odds shown.
  int playToTheWager() {
    for (int pause = 0; pause < 4; ++pause) answer(kPausePrompt, "");
    answer("of your choice: ", "1");
    answer(kPausePrompt, "");  // the introduction
    answer("What do you select? ", "1");
    answer(kPausePrompt, "");  // the story
    answer("   ? ", "w");
    const std::string screen = door_.readUntil("wish to wager? ");
    const std::string lead = "Nox Odds = \x1b[1;31;40m";
    const std::size_t at = screen.find(lead);
    return at == std::string::npos ? -1 : std::stoi(screen.substr(at + lead.size()));
  }
  // After the amount: the bonus number, the wheel, no second bet, the end
  // of the day. Returns the screen up to the score-board question.
  std::string finishTheDay() {
    answer("between 1 and 3 ! ", "1");
    answer(kPausePrompt, "");  // the wheel
    won_ = answer(")o ", "n").find("You win") != std::string::npos;
    answer("   ? ", "q");
    answer("What do you select? ", "2");
    return answer("score's (Y) / N : ", "n");
  }
  bool won() const { return won_; }

 private:
  PtyDoor& door_;
  std::string enter_;
  bool won_ = false;
};

// The stake shows in the score the door announces and saves.
void expectScoreAfterStake(PtyDoor& door, const TempDir& dir, const Caller& caller, int odds,
                           int stake, const std::string& endOfDay) {
  const int score = caller.won() ? 1000 + stake * odds : 1000 - stake;
  EXPECT_NE(endOfDay.find("You end today with \x1b[1;31;40m" + formatMoney(numberText(score))),
            std::string::npos)
      << endOfDay;
  ASSERT_TRUE(door.waitExit(kExitBoundMs).has_value()) << "the door did not end";
  EXPECT_NE(door.received().find("See you later..."), std::string::npos);
  EXPECT_NE(dir.read("nox.dat").find(savedRow() + ",\"" + numberText(score) + "\""),
            std::string::npos)
      << dir.read("nox.dat");
}

struct EnterKind {
  const char* name;
  std::string bytes;
};

class EnterKindTest : public ::testing::TestWithParam<EnterKind> {};

INSTANTIATE_TEST_SUITE_P(Clients, EnterKindTest,
                         ::testing::Values(EnterKind{"Cr", "\r"}, EnterKind{"CrLf", "\r\n"},
                                           EnterKind{"CrNul", std::string("\r\0", 2)},
                                           EnterKind{"Lf", "\n"}),
                         [](const auto& param) { return std::string(param.param.name); });

// A visit from the title to the end of the day, every Enter as this client
// sends it: at the pauses, after a menu key in the same write, and ending
// the wager amount 12 typed in one write with it.
TEST_P(EnterKindTest, PausesMenusAndTheWagerAmountEndWithIt) {
  TempDir dir;
  PtyDoor door(dir.path(), onCookedLine(dir, true));
  Caller caller(door, GetParam().bytes);
  const int odds = caller.playToTheWager();
  ASSERT_GT(odds, 0);
  door.type("12" + GetParam().bytes);
  const std::string end = caller.finishTheDay();
  expectScoreAfterStake(door, dir, caller, odds, 12, end);
}

// DEL, as most terminals send Backspace, erases the last digit: 1 2 DEL 5
// stakes 15.
TEST(BbsLineTest, DelErasesInTheWagerAmount) {
  TempDir dir;
  PtyDoor door(dir.path(), onCookedLine(dir, true));
  Caller caller(door, "\r");
  const int odds = caller.playToTheWager();
  ASSERT_GT(odds, 0);
  // One key at a time, each after its echo, as a person types: keys that
  // arrive together form one chunk, and a backspace inside one is no erasure.
  const std::pair<const char*, const char*> keys[] = {
      {"1", "1"}, {"2", "2"}, {"\x7f", "\b \b"}, {"5", "5"}, {"\r", "\r\n"}};
  for (const auto& [key, echo] : keys) {
    door.type(key);
    EXPECT_EQ(door.readUntil(echo), echo) << ::testing::PrintToString(std::string(key));
  }
  const std::string end = caller.finishTheDay();
  expectScoreAfterStake(door, dir, caller, odds, 15, end);
}

}  // namespace
}  // namespace nox
