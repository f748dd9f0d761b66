#include "line/charset_probe.h"

#include <optional>
#include <string>

namespace nox {
namespace {

struct CursorReport {
  int row = 0;
  int col = 0;
};

// Reads ESC [ row ; col R out of whatever the terminal sends.
class ReportParser {
 public:
  std::optional<CursorReport> push(char ch) {
    switch (state_) {
      case 0:
        if (ch == '\x1b') state_ = 1;
        break;
      case 1:
        state_ = ch == '[' ? 2 : ch == '\x1b' ? 1 : 0;
        fields_[0] = fields_[1] = 0;
        field_ = 0;
        break;
      default:
        return inReport(ch);
    }
    return std::nullopt;
  }

 private:
  std::optional<CursorReport> inReport(char ch) {
    if (ch >= '0' && ch <= '9' && fields_[field_] < 10000) {
      fields_[field_] = fields_[field_] * 10 + (ch - '0');
    } else if (ch == ';' && field_ == 0) {
      field_ = 1;
    } else {
      state_ = ch == '\x1b' ? 1 : 0;
      if (ch == 'R' && field_ == 1 && fields_[0] > 0 && fields_[1] > 0) {
        return CursorReport{fields_[0], fields_[1]};
      }
    }
    return std::nullopt;
  }

  int state_ = 0;  // 0 text, 1 after ESC, 2 inside ESC [
  int fields_[2] = {0, 0};
  int field_ = 0;
};

std::optional<CursorReport> awaitReport(SerialDriver& line, Clock& clock, std::int64_t deadline) {
  line.serialFlush();  // the question must leave before its answer can come
  ReportParser parser;
  for (;;) {
    while (line.serialDataWaiting() != 0) {
      if (auto report = parser.push(static_cast<char>(line.serialReadByte()))) return report;
    }
    const std::int64_t left = deadline - clock.monotonicMs();
    if (left <= 0 || line.serialCarrierLost() != 0) return std::nullopt;
    const int fd = line.waitFd();
    clock.waitForInput({&fd, 1}, left);
  }
}

std::string moveTo(const CursorReport& at) {
  return "\x1b[" + std::to_string(at.row) + ";" + std::to_string(at.col) + "H";
}

}  // namespace

bool probeUtf8Terminal(SerialDriver& line, Clock& clock, std::int64_t budgetMs) {
  constexpr const char* kAsk = "\x1b[6n";
  const std::int64_t deadline = clock.monotonicMs() + budgetMs;
  line.serialFlushInput();
  line.serialSend(kAsk);
  const std::optional<CursorReport> found = awaitReport(line, clock, deadline);
  // A terminal that keeps quiet is shown nothing more.
  if (!found) return false;
  // U+00E9 in UTF-8: one cell on a UTF-8 terminal, two on a code page 437 one.
  line.serialSend(std::string("\r\xC3\xA9") + kAsk);
  const std::optional<CursorReport> after = awaitReport(line, clock, deadline);
  line.serialSend("\r  " + moveTo(*found));
  return after && after->row == found->row && after->col == 2;
}

}  // namespace nox
