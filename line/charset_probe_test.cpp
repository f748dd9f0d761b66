#include "line/charset_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "tests/support/fakes.h"

namespace nox {
namespace {

using testing::FakeClock;

// A caller's terminal on one row: it keeps its cursor column and answers
// ESC [ 6 n after answerMs (never when negative).
class FakeTerminal final : public SerialDriver {
 public:
  FakeTerminal(FakeClock& clock, bool utf8, std::int64_t answerMs, int answers = 2)
      : clock_(clock), utf8_(utf8), answerMs_(answerMs), answersLeft_(answers) {}

  void serialOpen(int, int, int, int, std::int32_t, int) override {}
  void serialSend(std::string_view text) override {
    sent += text;
    for (const char ch : text) take(static_cast<std::uint8_t>(ch));
  }
  int serialCarrierLost() override { return 0; }
  int serialDataWaiting() override {
    if (replyAtMs_ >= 0 && clock_.monotonicMs() >= replyAtMs_) {
      waiting_ += noise + pendingReply_;
      replyAtMs_ = clock_.wakeAtMs = -1;
    }
    return waiting_.empty() ? 0 : 1;
  }
  int serialReadByte() override {
    if (waiting_.empty()) return 0;
    const int b = static_cast<unsigned char>(waiting_.front());
    waiting_.erase(0, 1);
    return b;
  }
  void serialFlushInput() override { waiting_.clear(); }
  void serialClose() override {}

  int col = 7;  // where the BBS left the cursor
  std::string row = std::string(80, 'b');
  std::string sent;
  std::string noise;  // typed or sent before each answer

 private:
  void take(std::uint8_t b) {
    if (!escape_.empty() || b == 0x1b) {
      escape_ += static_cast<char>(b);
      if (escape_ == "\x1b[6n") answer();
      if (escape_.size() > 2 && b >= '@') {
        if (escape_.back() == 'H') col = std::stoi(escape_.substr(escape_.find(';') + 1));
        escape_.clear();
      }
      return;
    }
    if (b == '\r') {
      col = 1;
    } else if (!utf8_ || (b & 0xC0) != 0x80) {
      row[static_cast<std::size_t>(col - 1)] = b == ' ' ? ' ' : '*';
      ++col;
    }
  }
  void answer() {
    if (answerMs_ < 0 || answersLeft_-- <= 0) return;
    pendingReply_ = "\x1b[5;" + std::to_string(col) + "R";
    replyAtMs_ = clock_.wakeAtMs = clock_.monotonicMs() + answerMs_;
  }

  FakeClock& clock_;
  bool utf8_;
  std::int64_t answerMs_;
  int answersLeft_;
  std::string escape_;
  std::string waiting_;
  std::string pendingReply_;
  std::int64_t replyAtMs_ = -1;
};

TEST(CharsetProbe, DecidesByTheColumnsMovedWithinHalfASecond) {
  struct Case {
    const char* what;
    bool utf8;
    std::int64_t answerMs;
    int answers;
    bool detected;
  };
  for (const Case& c : {
           Case{"UTF-8 terminal", true, 20, 2, true},
           Case{"code page terminal", false, 20, 2, false},
           Case{"answers at the last moment", true, 240, 2, true},
           Case{"answers too late", true, 600, 2, false},
           Case{"answers only the first question", true, 20, 1, false},
       }) {
    FakeClock clock;
    FakeTerminal terminal(clock, c.utf8, c.answerMs, c.answers);
    const std::int64_t start = clock.monotonicMs();
    EXPECT_EQ(probeUtf8Terminal(terminal, clock), c.detected) << c.what;
    EXPECT_LE(clock.monotonicMs() - start, kCharsetProbeMs) << c.what;
    if (terminal.sent.size() > 4) {
      // Whatever the probe drew is blanked, the cursor is back.
      EXPECT_EQ(terminal.row.substr(0, 2), "  ") << c.what;
      EXPECT_EQ(terminal.row.find('*'), std::string::npos) << c.what;
      EXPECT_EQ(terminal.col, 7) << c.what;
    }
  }
}

TEST(CharsetProbe, SilentTerminalIsAskedOnceAndShownNothing) {
  FakeClock clock;
  FakeTerminal terminal(clock, true, -1);
  const std::int64_t start = clock.monotonicMs();
  EXPECT_FALSE(probeUtf8Terminal(terminal, clock));
  EXPECT_EQ(clock.monotonicMs() - start, kCharsetProbeMs);
  EXPECT_EQ(terminal.sent, "\x1b[6n");
}

TEST(CharsetProbe, KeysTypedMeanwhileDoNotConfuseIt) {
  FakeClock clock;
  FakeTerminal terminal(clock, true, 10);
  terminal.noise = "y\x1b\x1b[1;\x1bOq\x1b[;R";
  EXPECT_TRUE(probeUtf8Terminal(terminal, clock));
}

}  // namespace
}  // namespace nox
