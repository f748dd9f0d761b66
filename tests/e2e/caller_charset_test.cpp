// The real door with a caller whose terminal draws UTF-8: forced by the
// sysop's option or found by the probe, and callers it must leave alone.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/utf8.h"
#include "tests/support/process_wait.h"
#include "tests/support/pty_door.h"
#include "tests/support/terminal_screen.h"

namespace nox {
namespace {

using testing::PtyDoor;
using testing::TempDir;
using testing::TerminalScreen;

constexpr int kWaitMs = 8000;
constexpr const char* kPause = "] to continue...";
constexpr const char* kAsk = "\x1b[6n";
// Rows of the first title as the PC drew them.
constexpr const char* kTitleLetters = "╔╗ ║  ╔══╗  ╚╗╔╝ ╔╗╔╗  ╔══╗  ╔╗ ║";
constexpr const char* kTitleBar = "▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▄▄▄▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀";

// A GAP door for a caller in colour (or not), started with these options.
testing::PtyDoorOptions door(const TempDir& dir, std::vector<std::string> options,
                             bool colour = true) {
  testing::writeGapDoor(dir, "Joe Caller", 30,
                        std::filesystem::path(NOX_SOURCE_DIR) / "data/nox.dat");
  if (!colour) {
    std::string drop = dir.read("DOOR.SYS");
    drop.replace(drop.find("\nGR\n"), 4, "\nNG\n");
    dir.write("DOOR.SYS", drop);
  }
  options.push_back((dir.path() / "Nox.cfg").string());
  return {NOXMAN_BINARY, options};
}

// Every byte above 127 belongs to a well-formed UTF-8 character.
bool wellFormedUtf8(const std::string& bytes) {
  Utf8Reader reader;
  std::size_t characters = 0, high = 0;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && (b & 0xC0) != 0x80) ++high;
    if (reader.push(b) && b >= 0x80) ++characters;
  }
  return characters == high && !reader.pending();
}

// The first title on a terminal of the given kind, the door answered as
// that terminal answers.
struct Seen {
  std::string bytes;
  TerminalScreen screen{25, 80, true};
};
Seen firstTitle(PtyDoor& d, bool utf8Terminal, bool answers = true) {
  Seen seen{{}, TerminalScreen(25, 80, utf8Terminal)};
  std::size_t fed = 0;
  while (d.waitUntil(
      [&](const std::string& got) {
        return got.find(kPause, fed) != std::string::npos ||
               got.find(kAsk, fed) != std::string::npos;
      },
      kWaitMs)) {
    const std::string fresh = d.received().substr(fed);
    seen.screen.feed(fresh);
    fed = d.received().size();
    const std::string replies = seen.screen.takeReplies();
    if (answers && !replies.empty()) d.type(replies);
    if (fresh.find(kPause) != std::string::npos) break;
  }
  seen.bytes = d.received();
  return seen;
}

std::string codePageTitle() {
  TempDir dir;
  PtyDoor d(dir.path(), door(dir, {}));
  return firstTitle(d, false).screen.text();
}

TEST(CallerCharset, Utf8CallerSeesTheDrawingsForcedOrDetected) {
  const std::string reference = codePageTitle();
  ASSERT_NE(reference.find(kTitleLetters), std::string::npos) << reference;
  ASSERT_NE(reference.find(kTitleBar), std::string::npos) << reference;
  for (const char* option : {"--charset=utf8", "--charset=detect"}) {
    TempDir dir;
    PtyDoor d(dir.path(), door(dir, {option}));
    const Seen seen = firstTitle(d, true);
    EXPECT_EQ(seen.screen.text(), reference) << option;
    EXPECT_TRUE(wellFormedUtf8(seen.bytes)) << option;
    EXPECT_NE(seen.bytes.find("\u2554"), std::string::npos) << option;
    if (std::string_view(option).ends_with("detect")) {
      EXPECT_NE(dir.read("nox.log").find("character set: UTF-8"), std::string::npos);
    }
  }
}

TEST(CallerCharset, ProbeLeavesACodePageTerminalOrASilentOneOnCodePage) {
  const std::string reference = codePageTitle();
  for (const bool answers : {true, false}) {
    TempDir dir;
    PtyDoor d(dir.path(), door(dir, {"--charset=detect"}));
    ASSERT_TRUE(d.waitFor(kAsk, kWaitMs));
    const auto asked = std::chrono::steady_clock::now();
    const Seen seen = firstTitle(d, false, answers);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - asked)
                        .count();
    EXPECT_EQ(seen.screen.text(), reference) << answers;
    EXPECT_NE(seen.bytes.find('\xC9'), std::string::npos) << "code page bytes";
    EXPECT_NE(dir.read("nox.log").find("character set: code page 437"), std::string::npos);
    if (!answers) {
      // What the silence costs is held on the door's clock (run_test); the
      // time here is only recorded.
      ::testing::Test::RecordProperty("silent_probe_to_title_ms", std::to_string(ms));
      EXPECT_EQ(seen.bytes.substr(0, seen.bytes.find("\x1b[2J")), kAsk)
          << "asked once, drew nothing";
    }
  }
}

long voluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(24));
  }
  return -1;
}

// Types keys that show nothing, and returns once the door has woken for them
// and waits again, so the next keys arrive as a chunk of their own.
void typeUnseen(PtyDoor& d, std::string_view keys) {
  testing::waitUntilBlocked(d.pid());
  const long before = voluntarySwitches(d.pid());
  d.typeAhead(keys);
  for (int i = 0; i < 20000 && voluntarySwitches(d.pid()) <= before; ++i) ::usleep(100);
  ASSERT_GT(voluntarySwitches(d.pid()), before) << "the door never woke for the keys";
  testing::waitUntilBlocked(d.pid());
}

TEST(CallerCharset, TypedUtf8WorksAtThePrompts) {
  TempDir dir;
  PtyDoor d(dir.path(), door(dir, {"--charset=utf8"}));
  for (int pause = 0; pause < 4; ++pause) {
    ASSERT_TRUE(d.readUntil(kPause).ends_with(kPause)) << pause;
    if (pause == 0) typeUnseen(d, "\xC3\xA4");  // ä: no answer to a pause, the door waits on
    d.type("\r");
  }
  ASSERT_NE(d.readUntil("of your choice: ").find("4. Exit Game"), std::string::npos);
  typeUnseen(d, "\xC3\xA9");  // é: dropped, no echo, the menu still waits
  d.type("4");
  const std::string after = d.readUntil("Please Wait...");
  EXPECT_TRUE(after.starts_with("4\r\n")) << after;
  const std::optional<int> status = d.waitExit(kWaitMs);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

// A mono caller takes no escape codes: every option sends today's bytes.
TEST(CallerCharset, MonoCallerGetsTheSameBytesWhateverTheOption) {
  auto visit = [](std::vector<std::string> options) {
    TempDir dir;
    PtyDoor d(dir.path(), door(dir, std::move(options), false));
    EXPECT_TRUE(testing::reachMainMenu(d)) << d.received();
    d.type("4");
    d.waitExit(kWaitMs);
    return d.received();
  };
  const std::string before = visit({});
  ASSERT_NE(before.find("4. Exit Game"), std::string::npos) << before;
  EXPECT_EQ(before.find('\x1b'), std::string::npos);
  EXPECT_EQ(visit({"--charset=utf8"}), before);
  EXPECT_EQ(visit({"--charset=detect"}), before);
}

}  // namespace
}  // namespace nox
