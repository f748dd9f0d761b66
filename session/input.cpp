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

namespace nox {
namespace {

constexpr Row kIdleScreen[] = {
    line({}),
    line({}),
    line({paint::yellow("No input in 3 minutes!")}),
    line({}),
    line({paint::white("Exiting the game...")}),
};

[[noreturn]] void idleTimeout(Terminal& t) {
  clearBoth(t);
  drawRows(t, kIdleScreen);
  endVisit(t, exitIdle);
}

// A chunk sorts after the text of byte 31 and before the text of byte 127.
bool accepted(std::string_view chunk) {
  return chunk > std::string_view("\x1f") && chunk < std::string_view("\x7f");
}

Key keyOf(std::string chunk) {
  if (chunk == "\b") return {KeyKind::backspace, {}};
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
  const std::size_t enter = fromLine ? chunk.find('\r') : (chunk == "\r" ? 0 : std::string::npos);
  if (enter != std::string::npos) chunk.resize(enter);
  if (!chunk.empty()) keys.push_back(keyOf(std::move(chunk)));
  if (enter != std::string::npos) keys.push_back({KeyKind::enter, {}});
  return keys;
}

void echo(Terminal& t, std::string_view text) {
  sendToCaller(t, text);
  t.console.screen().write(text);
}

// Takes one key of a single-key question; true once it is the answer.
struct KeyAnswer {
  Key key;
  bool take(Terminal& t, Key typed) {
    if (typed.kind == KeyKind::text) {
      echo(t, typed.text);
      t.console.screen().newLine();
      sendToCaller(t, crlf);
    } else if (typed.kind == KeyKind::enter) {
      sendLine(t);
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
  bool take(Terminal& t, const Key& typed) {
    switch (typed.kind) {
      case KeyKind::text:
        keep(t, typed.text);
        return false;
      case KeyKind::backspace:
        eraseLast(t);
        return false;
      case KeyKind::enter:
        sendLine(t);
        return true;
      default:
        return false;
    }
  }
  void keep(Terminal& t, std::string_view text) {
    const std::size_t room = limit - std::min(limit, line.size());
    if (room == 0) return;
    text = text.substr(0, room);
    echo(t, text);
    line += text;
  }
  void eraseLast(Terminal& t) {
    if (line.empty()) return;
    t.console.screen().write(localEraseText);
    sendToCaller(t, remoteEraseText);
    line.pop_back();
  }
};

// The events of one question, until answer takes its last key. The idle
// time runs from the question and from each key typed since.
template <typename Answer>
void readInput(Terminal& t, Answer& answer) {
  t.serial.serialFlushInput();
  std::int64_t idleAtMs = t.clock.monotonicMs() + kIdleMs;
  for (;;) {
    Event event = nextEvent(t, idleAtMs);
    switch (event.kind) {
      case EventKind::sysopKey:
      case EventKind::minuteTick:
        deliverEvent(t, event);
        continue;
      case EventKind::idle:
        idleTimeout(t);
      case EventKind::hangUp:
        checkCarrier(t);
        continue;
      case EventKind::localKey:
      case EventKind::callerBytes:
        break;
    }
    idleAtMs = event.atMs + kIdleMs;
    const bool fromLine = event.kind == EventKind::callerBytes;
    for (Key& key : keysOf(std::move(event.bytes), fromLine)) {
      if (!answer.take(t, std::move(key))) continue;
      // The echo leaves at once: the caller sees the key before the door
      // works out the screen it leads to.
      flushToCaller(t);
      return;
    }
  }
}

}  // namespace

Key readKey(Terminal& t) {
  KeyAnswer answer;
  readInput(t, answer);
  return answer.key;
}

std::string readLine(Terminal& t, std::size_t limit) {
  LineAnswer answer{limit, {}};
  readInput(t, answer);
  return answer.line;
}

}  // namespace nox
