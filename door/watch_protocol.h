#pragma once
// What a door and a sysop's watcher say to each other over the watch socket.
// A message is a kind byte, the length of its body in two bytes (high byte
// first) and the body. The door sends the whole screen each time (never a
// difference), so a watcher that fell behind is whole again with the next
// screen it takes; once the visit is over it says how it ended. A watcher
// sends the keys its sysop types and F10.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nox {

class TextScreen;

enum class WatchKind : char {
  screen = 'S',   // door: the screen, as screenFrame makes it
  ended = 'E',    // door: the visit is over; the body says how, in words
  refused = 'R',  // door: this watcher may not watch; the body says why
  key = 'K',      // watcher: one local key, as the console reads it
  recall = 'F',   // watcher: F10, the caller goes back to the BBS
};

struct WatchMessage {
  WatchKind kind;
  std::string body;
};

// Bodies are at most this long; a longer one is no message of ours.
inline constexpr std::size_t kMostWatchBody = 8192;

std::string watchMessage(WatchKind kind, std::string_view body = {});

// Collects bytes as they arrive, in any pieces, and hands out whole messages.
class WatchReader {
 public:
  void push(std::string_view bytes);
  // The oldest whole message; empty while none is whole, and for good once
  // broken.
  std::optional<WatchMessage> next();
  // The bytes were no messages of this protocol: the other end speaks
  // something else, or an older or newer version of it.
  bool broken() const { return broken_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;  // where the next message begins in buffer_
  bool broken_ = false;
};

// The screen as a message body: each cell's byte and attribute, row by row
// from the top left, then the text window's last row, the cursor's row and
// column, and whether it shows.
std::string screenFrame(const TextScreen& screen);
// Makes screen show the frame; false, and screen untouched, when body is no
// frame.
bool loadScreenFrame(std::string_view body, TextScreen& screen);

// A body that is one key as the console hands it out: one byte other than
// 0, or byte 0 and a scan code.
bool isConsoleKey(std::string_view body);

}  // namespace nox
