#include "files/live_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/file_io.h"

namespace nox {
namespace {

// A record is a few lines; anything longer is not one of ours.
constexpr std::size_t kMostContents = 4096;
// Names taken by files that happen to stand there are skipped, up to this many.
constexpr int kNamesTried = 100;

int openDirectoryAt(int at, const char* path) {
  return retryingOnSignal(
      [&] { return ::openat(at, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
}

// Read on the stack and kept at its own size: a listing holds every
// record at once, and a door among hundreds would keep the whole of the
// most a record may hold for each of them, its heap never shrinking back.
std::string contentsOf(int fd) {
  char text[kMostContents];
  std::size_t got = 0;
  while (got < sizeof text) {
    const ssize_t n = retryingOnSignal(
        [&] { return ::pread(fd, text + got, sizeof text - got, static_cast<off_t>(got)); });
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return std::string(text, got);
}

// Gives every name in the directory at dirFd to take.
template <typename Take>
void forEachName(int dirFd, const std::string& path, Take take) {
  // The listing gets a descriptor of its own, read from its start.
  const int listFd = openDirectoryAt(dirFd, ".");
  if (listFd < 0) failWith(errno, path, "list the directory");
  const FileHandle listing(listFd);
  forEachEntry(listFd, [&](std::string_view name) { take(std::string(name)); });
}

}  // namespace

LiveFile::LiveFile(int directoryFd, int fd, std::string name, std::string contents)
    : directoryFd_(directoryFd), fd_(fd), name_(std::move(name)), contents_(std::move(contents)) {}

LiveFile::LiveFile(LiveFile&& other) noexcept
    : directoryFd_(other.directoryFd_),
      fd_(other.fd_),
      name_(std::move(other.name_)),
      contents_(std::move(other.contents_)) {
  other.directoryFd_ = -1;
  other.fd_ = -1;
}

bool LiveFile::rewrite(std::string_view contents) {
  if (fd_ < 0) return false;
  for (std::size_t done = 0; done < contents.size();) {
    const ssize_t n = retryingOnSignal([&] {
      return ::pwrite(fd_, contents.data() + done, contents.size() - done,
                      static_cast<off_t>(done));
    });
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  if (contents.size() < contents_.size() &&
      ::ftruncate(fd_, static_cast<off_t>(contents.size())) != 0) {
    return false;
  }
  contents_ = contents;
  return true;
}

// The name goes first: a reader that finds the file unheld after this
// takes it for a dead holder's, which it now is.
LiveFile::~LiveFile() {
  if (fd_ < 0) return;
  (void)::unlinkat(directoryFd_, name_.c_str(), 0);
  ::close(fd_);
  ::close(directoryFd_);
}

LiveDirectory::LiveDirectory(const std::string& dir, bool create, const LockWait& wait,
                             std::string companionSuffix)
    : path_(dir), companionSuffix_(std::move(companionSuffix)) {
  if (create && ::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    failWith(errno, dir, "make the directory");
  }
  fd_ = openDirectoryAt(AT_FDCWD, dir.c_str());
  if (fd_ < 0) {
    if (errno == ENOENT && !create) return;
    failWith(errno, dir, "open the directory");
  }
  try {
    // Looks remove what they find dead, so every holder has the lock alone.
    lock_.emplace(dir + "/.", LockUse::write, wait);
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

LiveDirectory::LiveDirectory(LiveDirectory&& other) noexcept
    : path_(std::move(other.path_)),
      companionSuffix_(std::move(other.companionSuffix_)),
      fd_(other.fd_),
      lock_(std::move(other.lock_)) {
  other.fd_ = -1;
  other.lock_.reset();
}

LiveDirectory::~LiveDirectory() {
  lock_.reset();
  if (fd_ >= 0) ::close(fd_);
}

std::vector<LiveEntry> LiveDirectory::liveFiles() const {
  std::vector<LiveEntry> found;
  visitLiveFiles([&](const LiveEntry& entry) { found.push_back(entry); });
  return found;
}

void LiveDirectory::visitLiveFiles(const std::function<void(const LiveEntry&)>& visit) const {
  if (fd_ < 0) return;
  std::vector<std::string> companions;
  std::vector<std::string> dead;
  forEachName(fd_, path_, [&](const std::string& name) {
    if (name == "." || name == "..") return;
    if (!companionSuffix_.empty() && name.size() > companionSuffix_.size() &&
        name.ends_with(companionSuffix_)) {
      companions.push_back(name);
      return;
    }
    const int fd = retryingOnSignal([&] {
      return ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    // Links, and files this process may not read, tell nothing.
    if (fd < 0) return;
    FileHandle file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
      (void)::unlinkat(fd_, name.c_str(), 0);
      dead.push_back(name);
      return;
    }
    if (errno != EWOULDBLOCK) return;
    visit({name, contentsOf(fd)});
  });
  // Holders make their companions only while their files stand, and no
  // file is made while this lock is held: a companion whose file is dead or
  // missing stays an orphan. One whose file this process cannot read is
  // left alone.
  for (const std::string& name : companions) {
    const std::string of = name.substr(0, name.size() - companionSuffix_.size());
    struct stat st {};
    const bool missing =
        ::fstatat(fd_, of.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    if (missing || std::ranges::find(dead, of) != dead.end()) {
      (void)::unlinkat(fd_, name.c_str(), 0);
    }
  }
}

LiveFile LiveDirectory::enter(std::string_view stem, std::string_view contents) const {
  for (int tried = 0; tried < kNamesTried; ++tried) {
    std::string name(stem);
    if (tried > 0) name += "-" + std::to_string(tried + 1);
    const std::string path = path_ + "/" + name;
    const int fd = retryingOnSignal([&] {
      return ::openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    });
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) failWith(errno, path, "create");
    int err = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    if (err == 0) err = writeAll(fd, contents);
    const int directoryFd = err == 0 ? openDirectoryAt(fd_, ".") : -1;
    if (err == 0 && directoryFd < 0) err = errno;
    if (err != 0) {
      (void)::unlinkat(fd_, name.c_str(), 0);
      ::close(fd);
      failWith(err, path, "write");
    }
    return LiveFile(directoryFd, fd, std::move(name), std::string(contents));
  }
  failWith(EEXIST, path_ + "/" + std::string(stem), "create");
}

}  // namespace nox
