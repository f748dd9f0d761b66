#include "tests/support/pty_door.h"

#include "tests/support/child_process.h"
#include "tests/support/process_wait.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace nox::testing {
namespace {

using SteadyClock = std::chrono::steady_clock;

int msLeft(SteadyClock::time_point until) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The parent of each process, from /proc.
std::vector<std::pair<pid_t, pid_t>> parents() {
  std::vector<std::pair<pid_t, pid_t>> links;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream file(entry.path() / "stat");
    std::string stat;
    std::getline(file, stat);
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    // After the name: the state, then the parent.
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    long parent = 0;
    if (rest >> state >> parent) {
      links.emplace_back(static_cast<pid_t>(std::stol(name)), static_cast<pid_t>(parent));
    }
  }
  return links;
}

std::string commandName(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(file, name);
  return name;
}

// The first process below root (root itself included) of that name; -1: none.
pid_t descendantNamed(pid_t root, const std::string& name) {
  const std::vector<pid_t> named = descendantsNamed(root, name);
  return named.empty() ? -1 : named.front();
}

// A TCP connection to ourselves over loopback: ends[0] the accepted side,
// ends[1] the side that connected. Both close-on-exec.
bool loopbackConnection(int ends[2]) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  auto* any = reinterpret_cast<sockaddr*>(&address);
  bool made = ::bind(listener, any, sizeof address) == 0 && ::listen(listener, 1) == 0 &&
              ::getsockname(listener, any, &length) == 0;
  ends[1] = made ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
  made = ends[1] >= 0 && ::connect(ends[1], any, sizeof address) == 0;
  ends[0] = made ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  ::close(listener);
  return ends[0] >= 0;
}

}  // namespace

std::vector<pid_t> descendantsNamed(pid_t root, const std::string& name) {
  const auto links = parents();
  std::vector<pid_t> below{root}, named;
  for (std::size_t i = 0; i < below.size(); ++i) {
    if (commandName(below[i]) == name) named.push_back(below[i]);
    for (const auto& [child, parent] : links) {
      if (parent == below[i]) below.push_back(child);
    }
  }
  return named;
}

PtyDoor::PtyDoor(const std::filesystem::path& dir, const PtyDoorOptions& options)
    : errPath_(options.errorLog.empty() ? dir / "stderr.txt" : options.errorLog),
      doorName_(options.doorName) {
  // Close-on-exec, so a second launcher's child never holds this line open.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
  if (slave < 0) throw std::runtime_error("no pseudo-terminal slave");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.cols);
  ::ioctl(slave, TIOCSWINSZ, &size);
  if (options.line != LineSetUp::fresh) {
    termios t{};
    ::tcgetattr(slave, &t);
    if (options.line == LineSetUp::raw) {
      ::cfmakeraw(&t);
    } else {
      t.c_lflag |= ECHO | ICANON | ISIG;
      t.c_iflag |= ICRNL;
      t.c_oflag |= OPOST | ONLCR;
    }
    ::tcsetattr(slave, TCSANOW, &t);
  }
  ::tcgetattr(master_, &atStart_);  // a master reports its slave's settings
  if (options.inheritedSocket >= 0) {
    int ends[2];
    const bool made = options.socketOverLoopback
                          ? loopbackConnection(ends)
                          : ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0;
    if (!made) throw std::runtime_error("no socket pair");
    socketDoor_ = ends[0];
    socketCaller_ = ends[1];
  }

  // Everything the child needs is built before the fork.
  std::vector<std::string> argv{options.program};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env = options.envOnly ? options.env : environmentWith(options.env);
  std::vector<char*> argvPointers = pointers(argv);
  std::vector<char*> envPointers = pointers(env);
  const std::string dirText = dir.string();
  const std::string errPath = errPath_.string();
  int pidPipe[2] = {-1, -1};
  if (options.underSessionLeader && ::pipe2(pidPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("no pipe");
  }

  waited_ = ::fork();
  if (waited_ < 0) throw std::runtime_error("fork failed");
  if (waited_ == 0) {
    // Only async-signal-safe calls from here on.
    ::setsid();
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (options.callerOnSocket) {
      const int null = ::open("/dev/null", O_RDONLY);
      ::dup2(null, 0);
      if (null > 2) ::close(null);
      ::dup2(err, 1);
    } else {
      if (options.controllingTty) ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
    }
    ::dup2(err, 2);
    ::close(master_);
    if (slave > 2) ::close(slave);
    if (err > 2) ::close(err);
    if (socketDoor_ >= 0) {
      // dup2 onto itself would keep close-on-exec.
      if (socketDoor_ == options.inheritedSocket) {
        ::fcntl(socketDoor_, F_SETFD, 0);
      } else {
        ::dup2(socketDoor_, options.inheritedSocket);
      }
    }
    if (::chdir(dirText.c_str()) != 0) ::_exit(126);
    if (options.underSessionLeader) {
      const pid_t door = ::fork();
      if (door == 0) {
        ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
        ::_exit(127);
      }
      // The stand-in BBS outlives the hang-up to report how the door ended.
      ::signal(SIGHUP, SIG_IGN);
      (void)!::write(pidPipe[1], &door, sizeof door);
      int status = 0;
      while (::waitpid(door, &status, 0) < 0 && errno == EINTR) {
      }
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
    ::_exit(127);
  }
  ::close(slave);
  if (options.callerOnSocket) {
    ::close(master_);
    master_ = socketCaller_;
  }
  door_ = waited_;
  if (options.underSessionLeader) {
    ::close(pidPipe[1]);
    if (::read(pidPipe[0], &door_, sizeof door_) != sizeof door_) door_ = -1;
    ::close(pidPipe[0]);
  }
}

PtyDoor::~PtyDoor() {
  // While the stand-in BBS is unreaped, its door's pid cannot have been reused.
  if (waited_ > 0 && ::waitpid(waited_, nullptr, WNOHANG) == 0) {
    if (door_ > 0 && door_ != waited_) ::kill(door_, SIGKILL);
    if (named_ > 0 && named_ != door_) ::kill(named_, SIGKILL);
    ::kill(waited_, SIGKILL);
    ::waitpid(waited_, nullptr, 0);
  }
  hangUp();
  for (int fd : {socketDoor_, socketCaller_}) {
    if (fd >= 0) ::close(fd);
  }
}

bool PtyDoor::readSome(int waitMs) {
  if (master_ < 0) return false;
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, waitMs) <= 0) return false;
  char buf[4096];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n <= 0) return false;  // EIO: every slave is closed, the door has gone
  received_.append(buf, static_cast<std::size_t>(n));
  return true;
}

bool PtyDoor::waitUntil(const std::function<bool(const std::string&)>& done, int waitMs) {
  const auto until = SteadyClock::now() + std::chrono::milliseconds(waitMs);
  while (!done(received_)) {
    if (!readSome(msLeft(until)) || msLeft(until) == 0) break;
  }
  return done(received_);
}

bool PtyDoor::waitFor(std::string_view marker, int waitMs, std::size_t from) {
  return waitUntil(
      [&](const std::string& got) { return got.find(marker, from) != std::string::npos; }, waitMs);
}

bool PtyDoor::waitForAnswering(std::string_view marker, std::string_view prompt,
                               std::string_view answer, int waitMs, std::size_t from) {
  const auto until = SteadyClock::now() + std::chrono::milliseconds(waitMs);
  auto found = [&] { return received_.find(marker, from) != std::string::npos; };
  std::size_t unanswered = from;
  while (!found()) {
    for (std::size_t at = received_.find(prompt, unanswered); at != std::string::npos;
         at = received_.find(prompt, unanswered)) {
      unanswered = at + prompt.size();
      type(answer);
    }
    if (msLeft(until) == 0 || !readSome(msLeft(until))) break;
  }
  return found();
}

std::string PtyDoor::readUntil(std::string_view marker, int waitMs) {
  waitFor(marker, waitMs, readTo_);
  const std::size_t end = received_.find(marker, readTo_);
  const std::size_t cut = end == std::string::npos ? received_.size() : end + marker.size();
  std::string got = received_.substr(readTo_, cut - readTo_);
  readTo_ = cut;
  return got;
}

std::string PtyDoor::readFor(int waitMs) {
  const auto until = SteadyClock::now() + std::chrono::milliseconds(waitMs);
  while (msLeft(until) > 0 && readSome(msLeft(until))) {
  }
  std::string got = received_.substr(readTo_);
  readTo_ = received_.size();
  return got;
}

std::string PtyDoor::errors() const {
  return bytesOf(errPath_);
}

termios PtyDoor::lineSettings() const {
  termios now{};
  ::tcgetattr(master_, &now);
  return now;
}

void PtyDoor::type(std::string_view keys) {
  if (master_ < 0) return;
  waitUntilBlocked(pid());
  typeAhead(keys);
}

pid_t PtyDoor::pid() {
  if (doorName_.empty() || named_ > 0 || door_ <= 0) return doorName_.empty() ? door_ : named_;
  // The door may not have been started yet by the shell before it.
  const auto until = SteadyClock::now() + std::chrono::milliseconds(kDoorEndBoundMs);
  do {
    named_ = descendantNamed(door_, doorName_);
    if (named_ > 0) return named_;
    ::usleep(1000);
  } while (msLeft(until) > 0);
  return -1;
}

bool PtyDoor::doorGoneWithin(int waitMs) {
  const pid_t door = pid();
  const auto until = SteadyClock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    const char state = processState(door);
    if (door <= 0 || state == '\0' || state == 'Z' || state == 'X') return true;
    if (msLeft(until) == 0) return false;
    ::usleep(1000);
  }
}

void PtyDoor::typeAhead(std::string_view keys) {
  if (master_ < 0) return;
  ssize_t written = ::write(master_, keys.data(), keys.size());
  if (written != static_cast<ssize_t>(keys.size())) throw std::runtime_error("short write");
}

void PtyDoor::resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (master_ >= 0) ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyDoor::hangUp() {
  if (master_ >= 0) ::close(master_);
  if (master_ == socketCaller_) socketCaller_ = -1;
  master_ = -1;
}

std::optional<int> PtyDoor::waitExit(int waitMs) {
  return awaitEnd(waitMs, true);
}

std::optional<int> PtyDoor::awaitEnd(int waitMs, bool drain) {
  const auto until = SteadyClock::now() + std::chrono::milliseconds(waitMs);
  // Readable once the process has ended, so the wait sleeps until then.
  const int ended = waited_ > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, waited_, 0)) : -1;
  int output = drain ? master_ : -1;
  std::optional<int> result;
  for (;;) {
    int status = 0;
    if (waited_ > 0 && ::waitpid(waited_, &status, WNOHANG) == waited_) {
      waited_ = -1;
      while (drain && readSome(0)) {
      }
      result = status;
      break;
    }
    if (msLeft(until) == 0) break;
    // Keep draining, so a door writing a full screen never blocks on the pty.
    pollfd fds[2] = {{output, POLLIN, 0}, {ended, POLLIN, 0}};
    const int stepMs = ended >= 0 ? msLeft(until) : std::min(msLeft(until), 10);
    if (::poll(fds, 2, stepMs) <= 0) continue;
    // A pty whose door side is all closed stays hung up: watch only the end.
    if ((fds[0].revents & POLLIN) == 0 || !readSome(0)) output = -1;
  }
  if (ended >= 0) ::close(ended);
  return result;
}

PtyDoor::Ended PtyDoor::hangUpAndWaitExit(int waitMs) {
  const auto hungUpAt = SteadyClock::now();
  hangUp();
  const std::optional<int> status = waitExit(waitMs);
  const auto took = SteadyClock::now() - hungUpAt;
  return {status, std::chrono::duration_cast<std::chrono::milliseconds>(took).count()};
}

PtyDoor::HungUp PtyDoor::hangUpAs(const HangUpWay& way, int waitMs) {
  const auto startedAt = SteadyClock::now();
  if (way.lineFirst) hangUp();
  std::optional<int> status;
  int sent = 0;
  for (const HangUpStep& step : way.signals) {
    // While the stand-in BBS is unreaped, its door's pid cannot have been reused.
    if (waited_ > 0 && door_ > 0) ::kill(door_, step.signal);
    ++sent;
    status = awaitEnd(step.graceMs, way.drain);
    if (status) break;
  }
  if (!way.lineFirst) hangUp();
  if (!status) status = awaitEnd(waitMs, way.drain);
  const auto took = SteadyClock::now() - startedAt;
  return {status, sent, std::chrono::duration_cast<std::chrono::milliseconds>(took).count()};
}

std::optional<int> PtyDoor::relayUntilExit(int waitMs, int stepMs) {
  const auto until = SteadyClock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    int status = 0;
    if (waited_ > 0 && ::waitpid(waited_, &status, WNOHANG) == waited_) {
      waited_ = -1;
      return status;
    }
    if (msLeft(until) == 0) return std::nullopt;
    while (readSome(0)) {
    }
    ::usleep(static_cast<useconds_t>(stepMs) * 1000);
  }
}

bool reachMainMenu(PtyDoor& door, int waitMs) {
  constexpr std::string_view kPause = "to continue...";
  constexpr std::string_view kMenu = "of your choice: ";
  for (int pause = 0; pause < 4; ++pause) {
    if (!door.readUntil(kPause, waitMs).ends_with(kPause)) return false;
    door.type("\r");
  }
  const std::string menu = door.readUntil(kMenu, waitMs);
  return menu.ends_with(kMenu) && menu.find("4. Exit Game") != std::string::npos;
}

std::string gapDropFile(std::string_view caller, int minutes, std::string_view node) {
  std::string doorSys;
  for (int line = 1; line <= 25; ++line) {
    if (line == 1) {
      doorSys += "COM1:";
    } else if (line == 4) {
      doorSys += node;
    } else if (line == 10) {
      doorSys += caller;
    } else if (line == 19) {
      doorSys += std::to_string(minutes);
    } else if (line == 20) {
      doorSys += "GR";
    } else {
      doorSys += "0";
    }
    doorSys += '\n';
  }
  return doorSys;
}

void writeGapDoor(const TempDir& dir, std::string_view caller, int dropFileMinutes,
                  const std::filesystem::path& starterPlayerFile) {
  writeGapDoor(dir.path(), caller, dropFileMinutes, starterPlayerFile);
}

void writeGapDoor(const std::filesystem::path& dir, std::string_view caller, int dropFileMinutes,
                  const std::filesystem::path& starterPlayerFile) {
  const std::string base = dir.string();
  writeBytes(dir / "Nox.cfg", "Test BBS\r\nSy\r\nOp\r\n" + base + "/DOOR.SYS\r\n" + base +
                                  "/color.scr\r\n" + base + "/mono.bbs\r\nNO\r\nN\r\nU\r\n");
  writeBytes(dir / "board.txt", "GAP\r\n");
  writeBytes(dir / "DOOR.SYS", gapDropFile(caller, dropFileMinutes, "0"));
  std::filesystem::copy_file(starterPlayerFile, dir / "nox.dat",
                             std::filesystem::copy_options::overwrite_existing);
}

std::string writeGapNode(const TempDir& dir, int node, std::string_view caller,
                         std::string_view playLimit) {
  const std::string name = "node" + std::to_string(node);
  const std::string base = dir.path().string() + "/" + name;
  dir.write(name + ".cfg", "Test BBS\r\nSy\r\nOp\r\n" + base + ".sys\r\n" + base + ".ans\r\n" +
                               base + ".asc\r\nNO\r\nN\r\n" + std::string(playLimit) + "\r\n");
  dir.write(name + ".sys", gapDropFile(caller, 30, std::to_string(node)));
  return base + ".cfg";
}

std::filesystem::path fakeTimeLibrary() {
  namespace fs = std::filesystem;
  std::error_code ignored;
  for (const fs::path& lib : {fs::path("/usr/lib"), fs::path("/usr/lib64")}) {
    if (fs::exists(lib / "faketime/libfaketime.so.1", ignored)) {
      return lib / "faketime/libfaketime.so.1";
    }
    for (const auto& arch : fs::directory_iterator(lib, ignored)) {
      fs::path candidate = arch.path() / "faketime/libfaketime.so.1";
      if (fs::exists(candidate, ignored)) return candidate;
    }
  }
  return {};
}

std::vector<std::string> fakeTimeEnvironment(const std::string& faketime) {
  const std::filesystem::path library = fakeTimeLibrary();
  if (library.empty()) return {};
  // libfaketime preloaded ahead of the sanitizer runtime needs its order check off.
  const char* own = std::getenv("ASAN_OPTIONS");
  std::string options = own != nullptr ? own : "";
  if (!options.empty()) options += ':';
  return {"LD_PRELOAD=" + library.string(), "FAKETIME=" + faketime,
          "ASAN_OPTIONS=" + options + "verify_asan_link_order=0"};
}

}  // namespace nox::testing
