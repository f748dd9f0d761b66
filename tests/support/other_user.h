#pragma once
// Work done in a child process as another user, for the tests of files that
// the door shares with the BBS. Switching needs root; the tests run as root
// in CI and skip with a reason elsewhere.
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace nox::testing {

struct Identity {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;  // supplementary
};

// What runAs returns when the child could not become who.
inline constexpr int kCannotSwitchUser = 120;
// What runAs returns when work threw.
inline constexpr int kWorkThrew = 121;

// The child's exit status: what work returned (0 to 119), or one of the two
// above; 128 + the signal when it was killed.
inline int runAs(const Identity& who, const std::function<int()>& work) {
  const pid_t pid = ::fork();
  if (pid < 0) return kCannotSwitchUser;
  if (pid == 0) {
    int status = kCannotSwitchUser;
    if (::setgroups(who.groups.size(), who.groups.data()) == 0 &&
        ::setresgid(who.gid, who.gid, who.gid) == 0 &&
        ::setresuid(who.uid, who.uid, who.uid) == 0) {
      try {
        status = work();
      } catch (...) {
        status = kWorkThrew;
      }
    }
    ::_exit(status);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return kCannotSwitchUser;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Why this process cannot act as other users; empty when it can.
inline std::string whyNoOtherUsers() {
  if (::geteuid() != 0) return "acting as two users needs root";
  if (runAs({4100, 4100, {}}, [] { return 0; }) != 0) return "this host refuses setresuid";
  return {};
}

}  // namespace nox::testing
