#include "tests/support/syscall_stop.h"

#include "tests/support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace nox::testing {
namespace {

enum class Target { none, path, fd };

// How a call names the file it changes: which argument, and whether it is a
// path or a descriptor.
struct StepCall {
  long number;
  const char* name;
  Target target;
  int argument;
  int secondPath = -1;  // a rename's new name
};

const StepCall kStepCalls[] = {
    {SYS_openat, "open", Target::path, 1},        {SYS_write, "write", Target::fd, 0},
    {SYS_pwrite64, "write", Target::fd, 0},       {SYS_writev, "write", Target::fd, 0},
    {SYS_ftruncate, "truncate", Target::fd, 0},   {SYS_fallocate, "fallocate", Target::fd, 0},
    {SYS_fsync, "fsync", Target::fd, 0},          {SYS_fdatasync, "fsync", Target::fd, 0},
    {SYS_fchown, "chown", Target::fd, 0},         {SYS_fchmod, "chmod", Target::fd, 0},
    {SYS_renameat, "rename", Target::path, 1, 3}, {SYS_renameat2, "rename", Target::path, 1, 3},
    {SYS_unlinkat, "unlink", Target::path, 1},
#ifdef SYS_rename
    {SYS_rename, "rename", Target::path, 0, 1},
#endif
#ifdef SYS_unlink
    {SYS_unlink, "unlink", Target::path, 0},
#endif
#ifdef SYS_open
    {SYS_open, "open", Target::path, 0},
#endif
};

const StepCall* stepCallOf(long number) {
  for (const StepCall& call : kStepCalls) {
    if (call.number == number) return &call;
  }
  return nullptr;
}

// Up to count bytes of the traced process's memory at address.
std::string bytesAt(pid_t pid, std::uint64_t address, std::size_t count) {
  const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (mem < 0) return {};
  std::string bytes(count, '\0');
  const ssize_t got = ::pread(mem, bytes.data(), count, static_cast<off_t>(address));
  ::close(mem);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

std::string stringAt(pid_t pid, std::uint64_t address) {
  const std::string bytes = bytesAt(pid, address, 4096);
  return bytes.substr(0, bytes.find('\0'));
}

std::string fdPath(pid_t pid, std::uint64_t fd) {
  char buf[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

bool names(const std::vector<std::string>& files, const std::string& path) {
  for (const std::string& f : files) {
    if (!path.empty() && path.find(f) != std::string::npos) return true;
  }
  return false;
}

bool opensForWriting(std::uint64_t flags) {
  return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

// A wait of more than no time: poll with a timeout other than 0.
bool waitsAWhile(pid_t pid, const __ptrace_syscall_info& info) {
  const long number = static_cast<long>(info.entry.nr);
#ifdef SYS_poll
  if (number == SYS_poll) return static_cast<int>(info.entry.args[2]) != 0;
#endif
  if (number != SYS_ppoll) return false;
  if (info.entry.args[2] == 0) return true;
  const std::string timeout = bytesAt(pid, info.entry.args[2], sizeof(timespec));
  return timeout.find_first_not_of('\0') != std::string::npos;
}

// The test's environment; a sanitizer build's leak check stops the world
// with ptrace at the end, which a traced program cannot, so it is off.
std::vector<std::string> childEnvironment() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return environmentWith({asan == nullptr
                              ? "ASAN_OPTIONS=detect_leaks=0"
                              : "ASAN_OPTIONS=" + std::string(asan) + ":detect_leaks=0"});
}

// Only what is safe after a fork from here on; argv and envp are built before.
[[noreturn]] void startChild(const TracedRun& run, char* const* argv, char* const* envp) {
  const int out = ::open(run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int in = ::open("/dev/null", O_RDONLY);
  if (out < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) {
    ::_exit(125);
  }
  if (::chdir(run.dir.c_str()) != 0) ::_exit(126);
  if (run.as) {
    const Identity& who = *run.as;
    if (::setgroups(who.groups.size(), who.groups.data()) != 0 ||
        ::setresgid(who.gid, who.gid, who.gid) != 0 ||
        ::setresuid(who.uid, who.uid, who.uid) != 0) {
      ::_exit(kCannotSwitchUser);
    }
  }
  if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(124);
  ::raise(SIGSTOP);
  ::execve(argv[0], argv, envp);
  ::_exit(127);
}

class Tracer {
 public:
  Tracer(const TracedRun& run, pid_t pid) : run_(run), pid_(pid) {}

  TracedEnd follow() {
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status)) {
      throw std::runtime_error("the traced program never stopped at its start");
    }
    ::ptrace(PTRACE_SETOPTIONS, pid_, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
    int deliver = 0;
    for (;;) {
      // A process killed while stopped (by a signal from elsewhere) is
      // gone for ptrace; its end is still to be reaped.
      if (::ptrace(PTRACE_SYSCALL, pid_, nullptr, deliver) != 0 && errno != ESRCH) {
        throw std::runtime_error(std::string("ptrace failed: ") + std::strerror(errno));
      }
      deliver = 0;
      if (::waitpid(pid_, &status, 0) != pid_) throw std::runtime_error("waitpid failed");
      if (WIFEXITED(status) || WIFSIGNALED(status)) break;
      const int sig = WSTOPSIG(status);
      if (sig == (SIGTRAP | 0x80)) {
        onSyscall();
      } else if (status >> 16 == 0 && sig != SIGSTOP && sig != SIGTRAP) {
        deliver = sig;
      }
    }
    end_.status = status;
    return end_;
  }

 private:
  void onSyscall() {
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof info, &info) <= 0 ||
        info.op != PTRACE_SYSCALL_INFO_ENTRY) {
      return;
    }
    const bool openAt = info.entry.nr == SYS_openat;
    if (!opened_ && !run_.terminateAfterOpening.empty() && openAt &&
        stringAt(pid_, info.entry.args[1]).find(run_.terminateAfterOpening) != std::string::npos) {
      opened_ = true;
    }
    if (opened_ && !terminated_ && waitsAWhile(pid_, info)) {
      terminated_ = true;
      ::kill(pid_, SIGTERM);
      return;
    }
    const StepCall* call = stepCallOf(static_cast<long>(info.entry.nr));
    if (call == nullptr) return;
    std::string path;
    if (call->target == Target::fd) {
      path = fdPath(pid_, info.entry.args[call->argument]);
    } else {
      path = stringAt(pid_, info.entry.args[call->argument]);
      if (call->secondPath >= 0 && !names(run_.files, path)) {
        path = stringAt(pid_, info.entry.args[call->secondPath]);
      }
    }
    if (!names(run_.files, path)) return;
    const bool opening = std::strcmp(call->name, "open") == 0;
    if (opening && !opensForWriting(info.entry.args[call->argument + 1])) return;
    ++end_.steps;
    if (end_.steps == run_.holdAtStep && run_.whileHeld) run_.whileHeld();
    if (end_.steps != run_.killAtStep) return;
    end_.killedAt = std::string(call->name) + " " + path;
    ::kill(pid_, SIGKILL);
  }

  const TracedRun& run_;
  pid_t pid_;
  TracedEnd end_;
  bool opened_ = false;
  bool terminated_ = false;
};

}  // namespace

TracedEnd runTraced(const TracedRun& run) {
  std::vector<std::string> args = run.argv;
  std::vector<std::string> env = childEnvironment();
  const std::vector<char*> argv = pointers(args);
  const std::vector<char*> envp = pointers(env);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) startChild(run, argv.data(), envp.data());
  try {
    return Tracer(run, pid).follow();
  } catch (...) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    throw;
  }
}

}  // namespace nox::testing
