#pragma once
// The door's console as the sysops who watch a visit see it. It hands every
// call on to the console it was given and, once asked to serve, keeps a
// Unix socket where watchers attach (door/watch_protocol.h). Each watcher
// gets the whole screen when the door is about to wait, if the screen
// changed and the watcher's socket has room: never more often than the
// caller's output leaves. A watcher that stops reading is skipped ahead to
// the screen of the moment, never waited for. Its keys are local keys, its
// F10 the sysop's. Everything happens in the door's one wait: the socket
// and the watchers are behind waitFd(). With nobody watching, a screen
// costs nothing more than the model it is kept in.
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "door/watch_protocol.h"
#include "door/watch_socket.h"

namespace nox {

class Clock;

// So many watch one visit at most; so the count fits one digit.
inline constexpr int kMostWatchers = 8;

class WatchedConsole final : public Console {
 public:
  struct Hooks {
    std::function<void(const std::string&)> tell;  // a line for the log
    std::function<void(int)> counted;              // how many watch now
  };

  // inner and clock must outlive it.
  WatchedConsole(Console& inner, Clock& clock);
  ~WatchedConsole() override;
  WatchedConsole(const WatchedConsole&) = delete;
  WatchedConsole& operator=(const WatchedConsole&) = delete;

  TextScreen& screen() override { return inner_.screen(); }
  std::string readKey() override;
  bool takeSysopEvent() override;
  void present() override;
  std::string attachTerminal() override { return inner_.attachTerminal(); }
  bool headless() const override { return inner_.headless(); }
  int waitFd() const override;
  std::int64_t pendingKeyDelayMs() const override { return inner_.pendingKeyDelayMs(); }

  // Watchers may attach at socketPath from the next present() on, which
  // makes the socket there, after the screen before it has gone to the
  // caller. Who may is asked of the working directory, the door's. Only a
  // headless console serves: a terminal shows the screen already.
  void serve(std::string socketPath, Hooks hooks);
  int watchers() const { return static_cast<int>(watchers_.size()); }
  // The visit is over: each watcher gets the last screen and howItEnded,
  // half a second at most to take them, and the socket goes.
  void finish(std::string_view howItEnded);

 private:
  struct Watcher {
    int fd = -1;
    std::string who;  // peerWords, for the log
    WatchReader in;
    std::string out;  // the rest of what it is being sent
    std::size_t sent = 0;
    bool shown = false;
    std::uint64_t shownVersion = 0;
    bool waitsToWrite = false;  // the wait watches it for room
    std::string gone;           // why it is let go, once it is
  };

  void openSocket();
  void lookIfDue();
  void accept();
  void admit(int fd);
  void take(Watcher& w);
  void heard(Watcher& w, WatchMessage message);
  void write(Watcher& w);
  void letGo(Watcher& w, std::string why) const;
  void sweep();
  void stopServing();
  void tell(const std::string& text) const;

  Console& inner_;
  Clock& clock_;
  std::string path_;
  Hooks hooks_;
  bool wanted_ = false;                // serve() was called; the socket comes at present()
  std::uint64_t lookedAfterWait_ = 0;  // the clock's waitsBegun() at the last look
  ListeningSocket listening_;
  int epollFd_ = -1;
  int doorDirectory_ = -1;
  std::vector<std::unique_ptr<Watcher>> watchers_;
  std::deque<std::string> keys_;
  std::deque<std::string> recalls_;  // who pressed F10, in order
};

}  // namespace nox
