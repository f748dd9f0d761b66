#include "session/input.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/text_rules.h"
#include "session/events.h"
#include "session/guards.h"
#include "session/output.h"
#include "session/screen_text.h"
#include "session/session.h"

namespace nox {
namespace {

constexpr auto kIdleScreen = drawing([] {
  return std::array{
      line({}),
      line({}),
      line({paint::yellow("No input in 3 minutes!")}),
      line({}),
      line({paint::white("Exiting the game...")}),
  };
});

[[noreturn]] void idleTimeout(Session& s) {
  clearBoth(s);
  drawRows(s, kIdleScreen);
  endVisit(s, exitIdle);
}

// A chunk sorts after the text of byte 31 and before the text of byte 127.
bool accepted(std::string_view chunk) {
  return chunk > std::string_view("\x1f") && chunk < std::string_view("\x7f");
}

Key keyOf(std::string chunk) {
  if (std::string_view(chunk) == "\b") return {KeyKind::backspace, {}};
  chunk = upperCase(chunk);
  if (accepted(chunk)) return {KeyKind::text, std::move(chunk)};
  if (chunk.starts_with('\x1b')) return {KeyKind::escape, {}};
  if (chunk.size() == 2 && chunk[0] == '\0') return {KeyKind::function, {}};
  return {KeyKind::control, {}};
}

// The keys of one chunk, in order. An Enter in a chunk from the line ends
// what came before it; what follows it is type-ahead and goes. A local key
// is one key, so only CR alone is Enter there.
std::vector<Key> keysOf(std::string chunk, bool fromLine) {
  std::vector<Key> keys;
  const std::size_t enter =
      fromLine ? chunk.find('\r') : (std::string_view(chunk) == "\r" ? 0 : std::string::npos);
  if (enter != std::string::npos) chunk.resize(enter);
  if (!chunk.empty()) keys.push_back(keyOf(std::move(chunk)));
  if (enter != std::string::npos) keys.push_back({KeyKind::enter, {}});
  return keys;
}

void echo(Session& s, std::string_view text) {
  sendToCaller(s, text);
  s.console.screen().write(text);
}

// Takes one key of a single-key question; true once it is the answer.
struct KeyAnswer {
  Key key;
  bool take(Session& s, Key typed) {
    if (typed.kind == KeyKind::text) {
      echo(s, typed.text);
      s.console.screen().newLine();
      sendToCaller(s, crlf);
    } else if (typed.kind == KeyKind::enter) {
      sendLine(s);
    } else {
      return false;
    }
    key = std::move(typed);
    return true;
  }
};

// Takes one key of a line; true at Enter.
struct LineAnswer {
  std::size_t limit;
  std::string line;
  bool take(Session& s, const Key& typed) {
    switch (typed.kind) {
      case KeyKind::text:
        keep(s, typed.text);
        return false;
      case KeyKind::backspace:
        eraseLast(s);
        return false;
      case KeyKind::enter:
        sendLine(s);
        return true;
      default:
        return false;
    }
  }
  void keep(Session& s, std::string_view text) {
    const std::size_t room = limit - std::min(limit, line.size());
    if (room == 0) return;
    text = text.substr(0, room);
    echo(s, text);
    line += text;
  }
  void eraseLast(Session& s) {
    if (line.empty()) return;
    s.console.screen().write(localEraseText);
    sendToCaller(s, remoteEraseText);
    line.pop_back();
  }
};

// The events of one question, until answer takes its last key. The idle
// time runs from the question and from each key typed since.
template <typename Answer>
void readInput(Session& s, Answer& answer) {
  s.serial.serialFlushInput();
  std::int64_t idleAtMs = s.clock.monotonicMs() + kIdleMs;
  for (;;) {
    Event event = nextEvent(s, idleAtMs);
    switch (event.kind) {
      case EventKind::sysopKey:
      case EventKind::minuteTick:
        deliverEvent(s, event);
        continue;
      case EventKind::idle:
        idleTimeout(s);
      case EventKind::hangUp:
        checkCarrier(s);
        continue;
      case EventKind::localKey:
      case EventKind::callerBytes:
        break;
    }
    idleAtMs = event.atMs + kIdleMs;
    const bool fromLine = event.kind == EventKind::callerBytes;
    for (Key& key : keysOf(std::move(event.bytes), fromLine)) {
      if (!answer.take(s, std::move(key))) continue;
      // The echo leaves at once: the caller sees the key before the door
      // works out the screen it leads to.
      flushToCaller(s);
      return;
    }
  }
}

}  // namespace

Key readKey(Session& s) {
  KeyAnswer answer;
  readInput(s, answer);
  return answer.key;
}

std::string readLine(Session& s, std::size_t limit) {
  LineAnswer answer{limit, {}};
  readInput(s, answer);
  return answer.line;
}

}  // namespace nox
