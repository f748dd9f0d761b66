#include "door/watched_console.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/clock.h"
#include "base/door_failure.h"
#include "door/visit_log.h"

namespace nox {
namespace {

// A few screens in flight at most: a watcher that falls behind more than
// that is skipped ahead rather than fed old screens.
constexpr int kSendBuffer = 8192;
// What one look takes from a watcher, so no watcher can hold the door.
constexpr std::size_t kMostRead = 4096;
// Keys a watcher typed ahead beyond these are dropped, as a full keyboard
// buffer drops them.
constexpr std::size_t kMostKeys = 64;
constexpr std::int64_t kFinishMs = 500;

void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool wouldBlock(int err) {
  return err == EAGAIN || err == EWOULDBLOCK || err == EINTR;
}

}  // namespace

WatchedConsole::WatchedConsole(Console& inner, Clock& clock) : inner_(inner), clock_(clock) {}

WatchedConsole::~WatchedConsole() {
  stopServing();
}

void WatchedConsole::serve(std::string socketPath, Hooks hooks) {
  if (!inner_.headless() || epollFd_ >= 0) return;
  path_ = std::move(socketPath);
  hooks_ = std::move(hooks);
  wanted_ = true;
}

int WatchedConsole::waitFd() const {
  return epollFd_ >= 0 ? epollFd_ : inner_.waitFd();
}

std::string WatchedConsole::readKey() {
  std::string key = inner_.readKey();
  if (!key.empty()) return key;
  lookIfDue();
  if (keys_.empty()) return {};
  key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

bool WatchedConsole::takeSysopEvent() {
  if (inner_.takeSysopEvent()) return true;
  lookIfDue();
  if (recalls_.empty()) return false;
  tell(recalls_.front() + " pressed F10: the caller goes back to the BBS");
  recalls_.pop_front();
  return true;
}

void WatchedConsole::present() {
  inner_.present();
  if (wanted_) openSocket();
  if (epollFd_ < 0 || watchers_.empty()) return;
  const std::uint64_t version = screen().version();
  std::string frame;  // made once for every watcher that is due one
  for (const auto& w : watchers_) {
    // A screen half sent goes whole first; the next is the one of the moment.
    if (!w->out.empty()) write(*w);
    if (!w->out.empty() || (w->shown && w->shownVersion == version)) continue;
    if (frame.empty()) frame = watchMessage(WatchKind::screen, screenFrame(screen()));
    w->out = frame;
    w->shown = true;
    w->shownVersion = version;
    write(*w);
  }
  sweep();
}

void WatchedConsole::finish(std::string_view howItEnded) {
  wanted_ = false;
  if (epollFd_ < 0) return;
  closeListening(listening_, path_);
  const std::uint64_t version = screen().version();
  const std::string lastScreen = watchMessage(WatchKind::screen, screenFrame(screen()));
  const std::string ended = watchMessage(WatchKind::ended, howItEnded);
  for (const auto& w : watchers_) {
    // Whatever was on its way goes whole first, so the stream stays in step.
    w->out.erase(0, w->sent);
    w->sent = 0;
    if (!w->shown || w->shownVersion != version) w->out += lastScreen;
    w->out += ended;
  }
  const std::int64_t giveUpAt = clock_.monotonicMs() + kFinishMs;
  for (const auto& w : watchers_) {
    for (write(*w); w->gone.empty() && !w->out.empty(); write(*w)) {
      const std::int64_t left = giveUpAt - clock_.monotonicMs();
      if (left <= 0) break;
      clock_.wait({.writable = w->fd, .hangUp = false}, left);
    }
    if (w->gone.empty()) {
      letGo(*w, w->out.empty() ? "saw the visit end" : "let go: it did not take the end in time");
    }
  }
  sweep();
  stopServing();
}

void WatchedConsole::openSocket() {
  wanted_ = false;
  try {
    doorDirectory_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (doorDirectory_ < 0) throw systemFailure(errno, ".", "open the door directory");
    struct stat dir {};
    if (::fstat(doorDirectory_, &dir) != 0) throw systemFailure(errno, ".", "look at");
    listening_ = listenAt(path_, dir.st_gid);
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev{EPOLLIN, {.ptr = nullptr}};
    if (epollFd_ < 0 || ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listening_.fd, &ev) != 0) {
      throw systemFailure(errno, path_, "wait for watchers at");
    }
  } catch (const DoorFailure& failure) {
    tell("this visit cannot be watched: " + failureText(failure));
    stopServing();
  }
}

// Only a wait can have brought a watcher or its bytes, and the wait tells
// when it found none: with nobody watching, the door asks nothing more of
// the system than it did before.
void WatchedConsole::lookIfDue() {
  if (epollFd_ < 0 || clock_.waitsBegun() == lookedAfterWait_) return;
  lookedAfterWait_ = clock_.waitsBegun();
  if (!clock_.mayBeReady(epollFd_)) return;
  std::array<epoll_event, kMostWatchers + 1> ready{};
  const int n = ::epoll_wait(epollFd_, ready.data(), static_cast<int>(ready.size()), 0);
  for (int i = 0; i < n; ++i) {
    auto* w = static_cast<Watcher*>(ready[static_cast<std::size_t>(i)].data.ptr);
    if (w == nullptr) {
      accept();
      continue;
    }
    if (!w->gone.empty()) continue;
    if ((ready[static_cast<std::size_t>(i)].events & EPOLLOUT) != 0) write(*w);
    if ((ready[static_cast<std::size_t>(i)].events & ~EPOLLOUT) != 0) take(*w);
  }
  sweep();
}

void WatchedConsole::accept() {
  for (int taken = 0; taken < kMostWatchers && listening_.fd >= 0; ++taken) {
    const int fd = ::accept4(listening_.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      admit(fd);
      continue;
    }
    if (wouldBlock(errno) || errno == ECONNABORTED) return;
    // Out of descriptors or memory: the connection would stay and wake the
    // door at every wait, so nobody new can attach from here on.
    tell("no watcher can attach from now on: " +
         failureText(systemFailure(errno, path_, "take a watcher at")));
    if (epollFd_ >= 0) ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, listening_.fd, nullptr);
    closeListening(listening_, path_);
    return;
  }
}

void WatchedConsole::admit(int fd) {
  PeerIdentity peer;
  struct stat dir {};
  std::string why;
  if (!peerOf(fd, peer) || ::fstat(doorDirectory_, &dir) != 0) {
    why = "the system does not say who it is";
  } else {
    why = whyNotAWatcher(peer, dir, ::geteuid());
  }
  if (why.empty() && watchers() >= kMostWatchers) {
    why = std::to_string(kMostWatchers) + " sysops watch this visit already";
  }
  if (!why.empty()) {
    // In the log before the refused sysop reads why, so that it is there
    // to be looked up.
    tell("refused " + peerWords(peer) + ": " + why);
    const std::string refusal = watchMessage(WatchKind::refused, why);
    (void)::send(fd, refusal.data(), refusal.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(fd);
    return;
  }
  const int buffer = kSendBuffer;
  (void)::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  auto w = std::make_unique<Watcher>();
  w->fd = fd;
  w->who = peerWords(peer);
  epoll_event ev{EPOLLIN | EPOLLRDHUP, {.ptr = w.get()}};
  if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
    ::close(fd);
    return;
  }
  watchers_.push_back(std::move(w));
  tell(watchers_.back()->who + " attached; " + std::to_string(watchers()) + " watching");
  if (hooks_.counted) hooks_.counted(watchers());
}

void WatchedConsole::take(Watcher& w) {
  char buf[1024];
  for (std::size_t got = 0; got < kMostRead;) {
    const ssize_t n = ::recv(w.fd, buf, sizeof buf, MSG_DONTWAIT);
    // A watcher that leaves with screens unread resets the connection.
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return letGo(w, "detached");
    if (n < 0) {
      if (!wouldBlock(errno)) letGo(w, "let go: its socket failed");
      break;
    }
    got += static_cast<std::size_t>(n);
    w.in.push(std::string_view(buf, static_cast<std::size_t>(n)));
    while (std::optional<WatchMessage> message = w.in.next()) heard(w, std::move(*message));
    if (w.in.broken()) return letGo(w, "let go: it spoke no watch protocol");
    if (!w.gone.empty()) return;
  }
}

void WatchedConsole::heard(Watcher& w, WatchMessage message) {
  if (message.kind == WatchKind::key && isConsoleKey(message.body)) {
    if (keys_.size() < kMostKeys) keys_.push_back(std::move(message.body));
  } else if (message.kind == WatchKind::recall && message.body.empty()) {
    recalls_.push_back(w.who);
  } else {
    letGo(w, "let go: it spoke no watch protocol");
  }
}

void WatchedConsole::write(Watcher& w) {
  while (w.gone.empty() && w.sent < w.out.size()) {
    const ssize_t n =
        ::send(w.fd, w.out.data() + w.sent, w.out.size() - w.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      w.sent += static_cast<std::size_t>(n);
    } else if (n < 0 && wouldBlock(errno)) {
      break;
    } else {
      return letGo(
          w, errno == EPIPE || errno == ECONNRESET ? "detached" : "let go: its socket failed");
    }
  }
  if (w.sent == w.out.size()) {
    w.out.clear();
    w.sent = 0;
  }
  const bool waitToWrite = !w.out.empty();
  if (waitToWrite == w.waitsToWrite || epollFd_ < 0) return;
  w.waitsToWrite = waitToWrite;
  epoll_event ev{EPOLLIN | EPOLLRDHUP | (waitToWrite ? EPOLLOUT : 0u), {.ptr = &w}};
  ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, w.fd, &ev);
}

void WatchedConsole::letGo(Watcher& w, std::string why) const {
  if (w.gone.empty()) w.gone = std::move(why);
}

// Watchers that were let go leave here, after every event that names them.
void WatchedConsole::sweep() {
  const auto leaving = std::stable_partition(watchers_.begin(), watchers_.end(),
                                             [](const auto& w) { return w->gone.empty(); });
  if (leaving == watchers_.end()) return;
  const std::string kept = std::to_string(leaving - watchers_.begin());
  for (auto it = leaving; it != watchers_.end(); ++it) {
    Watcher& w = **it;
    if (epollFd_ >= 0) ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, w.fd, nullptr);
    closeQuietly(w.fd);
    tell(w.who + " " + w.gone + "; " + kept + " watching");
  }
  watchers_.erase(leaving, watchers_.end());
  if (hooks_.counted) hooks_.counted(watchers());
}

void WatchedConsole::stopServing() {
  for (const auto& w : watchers_) closeQuietly(w->fd);
  watchers_.clear();
  closeListening(listening_, path_);
  closeQuietly(epollFd_);
  closeQuietly(doorDirectory_);
  wanted_ = false;
}

void WatchedConsole::tell(const std::string& text) const {
  if (hooks_.tell) hooks_.tell("watch: " + text);
}

}  // namespace nox
