#include "door/watch_command.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/door_failure.h"
#include "base/signals.h"
#include "console/console.h"
#include "door/options.h"
#include "door/presence.h"
#include "door/visit_log.h"
#include "door/watch_protocol.h"
#include "door/watch_socket.h"
#include "files/text_file.h"

namespace nox {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSynopsis = "--watch [N] [CFG]";
// The door answers at its next wait; a save in progress may hold it a while.
constexpr std::int64_t kAnswerMs = 10'000;
// Keys not yet taken by the door beyond this are dropped.
constexpr std::size_t kMostUnsent = 4096;

struct Target {
  std::string node;    // empty: whichever single visit runs
  std::string config;  // empty: none named
  std::string directory = ".";
};

int usage(const MaintenanceCall& call) {
  call.err << "noxman: usage: noxman " << kSynopsis << '\n';
  return kUsageStatus;
}

int failed(const MaintenanceCall& call, const std::string& text) {
  call.err << "noxman: " << text << '\n';
  return kMaintenanceFailed;
}

// One word is CFG when a file stands there, N otherwise.
std::optional<Target> targetOf(const std::vector<std::string>& words) {
  Target target;
  if (words.size() > 2) return std::nullopt;
  if (words.size() == 2) {
    target.node = words[0];
    target.config = words[1];
  } else if (words.size() == 1) {
    std::error_code ec;
    (fs::is_regular_file(words[0], ec) ? target.config : target.node) = words[0];
  }
  if (!target.config.empty()) {
    const fs::path parent = fs::path(target.config).parent_path();
    if (!parent.empty()) target.directory = parent.string();
  }
  return target;
}

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

std::string nodesListed(const std::vector<VisitRecord>& visits) {
  std::string text;
  for (const VisitRecord& v : visits) {
    if (!text.empty()) text += ", ";
    text += v.node.empty() ? "process " + std::to_string(v.pid) : v.node;
  }
  return text;
}

// "the visit on node 2", or of its caller when it has no node.
std::string visitWords(const VisitRecord& v) {
  return v.node.empty() ? "the visit of " + quotedText(v.name) : "the visit on node " + v.node;
}

// The visit to watch, or the status to end with after saying why not.
struct Chosen {
  std::optional<VisitRecord> visit;
  int status = 0;
};

Chosen chooseVisit(const MaintenanceCall& call, const Target& target) {
  const std::string records = target.directory + "/" + kPresenceDirName;
  const Presence presence(false, patientWait(call.clock, kLockPatienceMs), records);
  if (presence.exists() && !presence.held()) {
    return {std::nullopt, failed(call, records + " stayed locked by " +
                                           lockHolders(records + "/.") + "; try again")};
  }
  const std::vector<VisitRecord> visits =
      presence.exists() ? presence.running() : std::vector<VisitRecord>();
  if (visits.empty()) {
    std::string where = wholePath(target.directory);
    if (where.size() > 1 && where.ends_with('/')) where.pop_back();
    return {std::nullopt,
            failed(call, "nobody is playing now in " + where + "; there is nothing to watch")};
  }
  if (target.node.empty()) {
    if (visits.size() == 1) return {visits.front()};
    call.err << "noxman: " << visits.size() << " visits are running (nodes " << nodesListed(visits)
             << "): say which, as noxman --watch N\n";
    return {std::nullopt, kUsageStatus};
  }
  for (const VisitRecord& v : visits) {
    if (v.node == target.node) return {v};
  }
  for (const VisitRecord& v : visits) {
    if (std::to_string(v.pid) == target.node) return {v};
  }
  return {std::nullopt, failed(call, "no visit is running on node " + target.node +
                                         " (running: nodes " + nodesListed(visits) + ")")};
}

std::string whyNoConnection(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      return "it has no watch point (yet): a terminal shows it, or its door cannot offer one";
    case EACCES:
    case EPERM:
      return "only the owner and the group of " + path + " may open it";
    case ECONNREFUSED:
      return "its door does not answer (it may have been killed)";
    case EAGAIN:
      return "its door is busy; try again";
    default:
      return failureText(systemFailure(err, path, "connect to"));
  }
}

// Waits for the door's first word, an answer or the first screen.
std::optional<WatchMessage> firstAnswer(Clock& clock, int fd, WatchReader& in, bool& closed) {
  const std::int64_t giveUpAt = clock.monotonicMs() + kAnswerMs;
  for (;;) {
    if (std::optional<WatchMessage> message = in.next()) return message;
    const std::int64_t left = giveUpAt - clock.monotonicMs();
    if (in.broken() || closed || left <= 0) return std::nullopt;
    const std::array<int, 1> fds{fd};
    clock.wait({.readable = fds, .hangUp = false}, left);
    char buf[8192];
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) in.push(std::string_view(buf, static_cast<std::size_t>(n)));
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) closed = true;
  }
}

enum class WatchEnd { ended, detached, doorGone, garbled };

// One watch, from the first screen to its end; the terminal is the
// console's throughout.
class Watch {
 public:
  Watch(Clock& clock, Console& console, int fd, WatchReader& in)
      : clock_(clock), console_(console), fd_(fd), in_(in) {}

  WatchEnd run(const WatchMessage& first) {
    std::optional<WatchEnd> end = heard(first);
    while (!end) {
      console_.present();
      end = typed();
      if (end) break;
      sendToDoor();
      wait();
      end = received();
    }
    console_.present();
    return *end;
  }
  const std::string& endedHow() const { return endedHow_; }

 private:
  std::optional<WatchEnd> heard(const WatchMessage& message) {
    if (message.kind == WatchKind::screen && loadScreenFrame(message.body, console_.screen())) {
      return std::nullopt;
    }
    if (message.kind == WatchKind::ended) {
      endedHow_ = message.body;
      return WatchEnd::ended;
    }
    return WatchEnd::garbled;
  }

  std::optional<WatchEnd> typed() {
    for (std::string key = console_.readKey(); !key.empty(); key = console_.readKey()) {
      if (key == std::string_view(&kDetachKey, 1)) return WatchEnd::detached;
      queue(watchMessage(WatchKind::key, key));
    }
    while (console_.takeSysopEvent()) queue(watchMessage(WatchKind::recall));
    // The sysop's terminal closed, or the watch was told to stop.
    if (hangupSignalled()) return WatchEnd::detached;
    return std::nullopt;
  }

  void queue(const std::string& message) {
    if (toDoor_.size() + message.size() <= kMostUnsent) toDoor_ += message;
  }

  void sendToDoor() {
    while (!toDoor_.empty()) {
      const ssize_t n = ::send(fd_, toDoor_.data(), toDoor_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n <= 0) break;
      toDoor_.erase(0, static_cast<std::size_t>(n));
    }
  }

  void wait() {
    const std::array<int, 2> fds{console_.waitFd(), fd_};
    const std::int64_t keyDelay = console_.pendingKeyDelayMs();
    clock_.wait({.readable = fds, .writable = toDoor_.empty() ? -1 : fd_},
                keyDelay >= 0 ? keyDelay : 60'000);
  }

  std::optional<WatchEnd> received() {
    char buf[8192];
    for (int rounds = 0; rounds < 16; ++rounds) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
      if (n <= 0) {
        closed_ = true;
        break;
      }
      in_.push(std::string_view(buf, static_cast<std::size_t>(n)));
    }
    while (std::optional<WatchMessage> message = in_.next()) {
      if (std::optional<WatchEnd> end = heard(*message)) return end;
    }
    if (in_.broken()) return WatchEnd::garbled;
    if (closed_) return WatchEnd::doorGone;
    return std::nullopt;
  }

  Clock& clock_;
  Console& console_;
  int fd_;
  WatchReader& in_;
  std::string toDoor_;
  std::string endedHow_;
  bool closed_ = false;
};

int watchOn(const MaintenanceCall& call, const VisitRecord& visit, const std::string& records) {
  const std::string what = visitWords(visit);
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    return failed(call, "--watch shows " + what +
                            " on a terminal: standard input and output "
                            "must be one");
  }
  const std::string path = watchPointPath(records, visit.file);
  const int fd = connectTo(path);
  if (fd < 0) return failed(call, what + " cannot be watched: " + whyNoConnection(errno, path));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  WatchReader in;
  bool closed = false;
  std::optional<WatchMessage> first = firstAnswer(call.clock, fd, in, closed);
  if (!first) {
    return failed(call, in.broken() ? "the door of " + what + " speaks another watch"
                        : closed    ? "the door of " + what + " closed the watch at once"
                                    : "the door of " + what + " did not answer within " +
                                       std::to_string(kAnswerMs / 1000) + " s");
  }
  if (first->kind == WatchKind::refused) {
    return failed(call, "you may not watch " + what + ": " + first->body);
  }
  const HangupSignals hangups;
  std::unique_ptr<Console> console = makeHostConsole(call.clock);
  if (const std::string problem = console->attachTerminal(); !problem.empty()) {
    return failed(call, "--watch needs a terminal that can show the 80x25 screen: " + problem);
  }
  Watch watch(call.clock, *console, fd, in);
  const WatchEnd end = watch.run(*first);
  // The terminal is given back with the last screen's text on it.
  console.reset();
  switch (end) {
    case WatchEnd::ended:
      call.out << capitalised(what) << " ended: " << watch.endedHow() << ".\n";
      return 0;
    case WatchEnd::detached:
      call.out << "Detached from " << what << "; it goes on.\n";
      return 0;
    case WatchEnd::doorGone:
      return failed(call, what + " went away without saying how it ended");
    case WatchEnd::garbled:
      break;
  }
  return failed(call, "the door of " + what + " spoke no watch protocol");
}

}  // namespace

int watchVisit(const MaintenanceCall& call) {
  const std::optional<Target> target = targetOf(call.arguments);
  if (!target) return usage(call);
  std::error_code ec;
  if (!target->config.empty() && !fs::is_regular_file(target->config, ec)) {
    return failed(call, "no configuration at " + quotedText(target->config));
  }
  try {
    const Chosen chosen = chooseVisit(call, *target);
    if (!chosen.visit) return chosen.status;
    return watchOn(call, *chosen.visit, target->directory + "/" + kPresenceDirName);
  } catch (const DoorFailure& failure) {
    return failed(call, failureText(failure));
  }
}

}  // namespace nox
