#pragma once
// Another process holding the lock of a door directory until it is let go
// (or the object ends): what a node in the middle of a save looks like to
// the others.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "files/file_lock.h"

namespace nox::testing {

class LockHolder {
 public:
  explicit LockHolder(LockUse use, const std::string& directory = ".") {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
      const bool locked = ::flock(fd, use == LockUse::read ? LOCK_SH : LOCK_EX) == 0;
      (void)!::write(ready[1], locked ? "y" : "n", 1);
      ::pause();
      ::_exit(0);
    }
    char answer = 0;
    EXPECT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~LockHolder() { letGo(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  pid_t pid() const { return pid_; }
  void letGo() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace nox::testing
