#include "files/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "files/file_io.h"

namespace nox {
namespace {

bool writeWhole(int fd, const std::string& text) {
  ssize_t put;
  do {
    put = ::write(fd, text.data(), text.size());
  } while (put < 0 && errno == EINTR);
  return put == static_cast<ssize_t>(text.size());
}

// Only the process holding the lock renames, and only while the name still
// names the file it wrote to, so two nodes never rotate the same log twice.
void rotateWhenFull(int fd, const std::string& path, std::size_t rotateAfter) {
  struct stat written {};
  struct stat named {};
  if (::fstat(fd, &written) != 0 || static_cast<std::size_t>(written.st_size) <= rotateAfter) {
    return;
  }
  // lstat: a link put at the name since is left alone, never renamed.
  if (::lstat(path.c_str(), &named) != 0 || named.st_ino != written.st_ino ||
      named.st_dev != written.st_dev) {
    return;
  }
  const auto generation = [&path](int n) { return path + "." + std::to_string(n); };
  for (int n = kLogGenerations - 1; n >= 1; --n) {
    (void)std::rename(generation(n).c_str(), generation(n + 1).c_str());
  }
  (void)std::rename(path.c_str(), generation(1).c_str());
}

}  // namespace

bool appendLogLine(const std::string& path, std::string_view line, std::size_t rotateAfter) {
  forgetKeptLooks();
  int fd;
  do {
    // Never through a link planted at the name, and never waiting on a FIFO.
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  std::string text(line);
  text += "\r\n";
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  const bool written = writeWhole(fd, text);
  rotateWhenFull(fd, path, rotateAfter);
  ::close(fd);
  return written;
}

}  // namespace nox
