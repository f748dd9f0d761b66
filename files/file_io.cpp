#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "base/door_failure.h"
#include "files/text_file.h"

namespace nox {

namespace fs = std::filesystem;

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

int FileHandle::release() {
  // Never retried: Linux has closed the descriptor even when close says EINTR.
  const int rc = ::close(fd_);
  fd_ = -1;
  return rc;
}

void failWith(int err, const std::string& path, const char* operation) {
  DoorFailure failure = systemFailure(err, wholePath(path), operation);
  if (err == ENOENT) {
    const std::string parent = fs::path(path).parent_path().string();
    struct stat st {};
    if (!parent.empty() && (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
      failure.errorNumber = kPathNotFound;
    }
  }
  throw failure;
}

std::string checkedPath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    throw DoorFailure(kBadFileName, path, "name the file", "empty name or a NUL byte in it");
  }
  return resolvePath(path);
}

int openOrFail(const std::string& path, int flags, const char* operation, mode_t mode) {
  const int fd = retryingOnSignal([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
  if (fd < 0) failWith(errno, path, operation);
  return fd;
}

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = retryingOnSignal([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

std::string directoryOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return (parent.empty() ? fs::path(".") : parent).string();
}

std::string fileBehindLinks(const std::string& path) {
  const std::optional<struct stat> st = linkStatusOf(path);
  if (!st || !S_ISLNK(st->st_mode)) return path;
  std::error_code ec;
  const fs::path target = fs::canonical(path, ec);
  return ec ? path : target.string();
}

}  // namespace nox
