#pragma once
// The pieces the file helpers of files/ share: descriptors that close
// themselves, calls retried when a signal interrupts them, and host errors
// turned into the door's numbers. Not for use outside files/.
#include <dirent.h>
#include <sys/types.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace nox {

// Closes the descriptor on every way out.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
  int get() const { return fd_; }
  // Closing can report a late write error, so callers that wrote ask for it.
  int release();

 private:
  int fd_;
};

// Runs call again while it fails with EINTR; returns its last result.
template <typename Call>
auto retryingOnSignal(Call call) {
  auto rc = call();
  while (rc < 0 && errno == EINTR) rc = call();
  return rc;
}

// Gives each name in the open directory fd, "." and ".." among them, to
// take, until the listing ends or fails. The names are read straight onto
// the stack: a DIR would ask about the descriptor again and take 32 KB of
// heap.
template <typename Take>
void forEachEntry(int fd, Take take) {
  alignas(dirent64) char names[4096];
  for (;;) {
    const ssize_t got = retryingOnSignal([&] { return ::getdents64(fd, names, sizeof names); });
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(names + at);
      at += entry->d_reclen;
      take(std::string_view(entry->d_name));
    }
  }
}

// Every answer a living KeptLooks holds is dropped: a file is about to be
// written.
void forgetKeptLooks();

// Throws DoorFailure for host error err of operation on path, with both
// named for the log; a missing file inside a missing directory is "path not
// found", as DOS says.
[[noreturn]] void failWith(int err, const std::string& path, const char* operation);

// The path to open for a name the door was given: bad names fail with 64,
// letter case is matched as resolvePath does.
std::string checkedPath(const std::string& path);

// Opens path (O_CLOEXEC added) or throws as failWith does.
int openOrFail(const std::string& path, int flags, const char* operation, mode_t mode = 0);

// Returns errno of the first failure, 0 when every byte went out.
int writeAll(int fd, std::string_view bytes);

// The directory a file is in: "." for a bare name.
std::string directoryOf(const std::string& path);

// The file a path names once symbolic links are followed; the path itself
// when it is no link or the link leads nowhere.
std::string fileBehindLinks(const std::string& path);

}  // namespace nox
