#include "session/input.h"

#include <algorithm>
#include <array>

#include "base/text_rules.h"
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

// Blocks until a key or a byte may be there, the next tick falls due, or a
// lone ESC ripens, so a waiting door uses no processor time. What was
// collected for the caller leaves first, and a hang-up found by that write
// ends the visit before the wait.
void waitForActivity(Terminal& t) {
  flushToCaller(t);
  checkCarrier(t);
  t.console.present();
  std::int64_t timeout = msUntilNextTick(t);
  if (timeout < 0) timeout = kTickMs;
  std::int64_t keyDelay = t.console.pendingKeyDelayMs();
  if (keyDelay >= 0) timeout = std::min(timeout, keyDelay);
  const std::array<int, 2> fds{t.console.waitFd(), t.serial.waitFd()};
  t.clock.waitForInput(fds, timeout);
}

// Every byte the driver holds now, checking the carrier after each. A
// caller who never stops sending gets cut into chunks of one buffer's worth.
std::string readSerialChunk(Terminal& t) {
  constexpr std::size_t kMaxChunk = 1024;
  std::string chunk;
  while (chunk.size() < kMaxChunk && t.serial.serialDataWaiting() != 0) {
    chunk += static_cast<char>(t.serial.serialReadByte());
    checkCarrier(t);
  }
  return chunk;
}

void eraseLast(Terminal& t) {
  if (t.inputLine.empty()) return;
  t.console.screen().write(localEraseText);
  sendToCaller(t, remoteEraseText);
  t.inputLine.pop_back();
}

// A chunk sorts after the text of byte 31 and before the text of byte 127.
bool accepted(std::string_view chunk) {
  return chunk > std::string_view("\x1f") && chunk < std::string_view("\x7f");
}

// An Enter in a chunk from the line ends what came before it; what follows
// it is type-ahead and goes. Returns whether an Enter was there.
bool cutAtEnter(std::string& chunk) {
  const std::size_t enter = chunk.find('\r');
  if (enter == std::string::npos) return false;
  chunk.resize(enter);
  return true;
}

enum class Taken { more, done };

// One chunk without its Enter: a lone backspace erases, an accepted chunk is
// echoed and kept; in single-key mode it is the answer.
Taken takeChunk(Terminal& t, std::string chunk) {
  if (chunk == "\b") {
    eraseLast(t);
    return Taken::more;
  }
  chunk = upperCase(chunk);
  if (!accepted(chunk)) return Taken::more;
  if (!t.singleKeyMode) {
    // A flood must not grow the answer without bound: what does not fit is dropped.
    std::size_t room = kMaxInputLine - std::min(kMaxInputLine, t.inputLine.size());
    if (room == 0) return Taken::more;
    if (chunk.size() > room) chunk.resize(room);
  }
  sendToCaller(t, chunk);
  t.console.screen().write(chunk);
  t.inputLine += chunk;
  if (t.singleKeyMode) {
    t.console.screen().newLine();
    sendToCaller(t, crlf);
    return Taken::done;
  }
  return Taken::more;
}

}  // namespace

void readInput(Terminal& t) {
  t.inputLine.clear();
  const int idleStart = t.state.minutesLeft;
  t.serial.serialFlushInput();

  for (;;) {
    deliverPendingEvents(t);
    if (idleStart - t.state.minutesLeft >= 3) idleTimeout(t);

    std::string chunk = t.console.readKey();
    bool enter = false;
    if (chunk.empty()) {
      checkCarrier(t);
      if (t.serial.serialDataWaiting() == 0) {
        waitForActivity(t);
        continue;
      }
      chunk = readSerialChunk(t);
      enter = cutAtEnter(chunk);
    } else if (chunk == "\r") {
      chunk.clear();
      enter = true;
    }
    bool answered = !chunk.empty() && takeChunk(t, std::move(chunk)) == Taken::done;
    if (!answered && enter) {
      sendLine(t);
      answered = true;
    }
    if (answered) {
      // The echo leaves at once: the caller sees the key before the door
      // works out the screen it leads to.
      flushToCaller(t);
      return;
    }
  }
}

}  // namespace nox
