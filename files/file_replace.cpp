// replaceFile: a new file beside the old one, renamed over it; where that is
// not allowed, the file rewritten where it stands.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/door_failure.h"
#include "files/fields.h"
#include "files/file_io.h"
#include "files/text_file.h"

namespace nox {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryMark = ".nox-";
constexpr std::string_view kTemporaryEnd = ".tmp";
// Names taken by files that happen to stand there are skipped, up to this many.
constexpr int kTemporaryNamesTried = 100;

std::string withLineEnds(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string temporaryBeside(const std::string& path) {
  static unsigned counter = 0;
  return path + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
         std::to_string(++counter) + std::string(kTemporaryEnd);
}

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process that wrote name as a temporary of base, or 0 when name is none.
pid_t writerOfTemporary(std::string_view name, std::string_view base) {
  if (!name.starts_with(base)) return 0;
  name.remove_prefix(base.size());
  if (!name.starts_with(kTemporaryMark) || !name.ends_with(kTemporaryEnd)) return 0;
  name.remove_prefix(kTemporaryMark.size());
  name.remove_suffix(kTemporaryEnd.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || !allDigits(name.substr(0, dash)) ||
      !allDigits(name.substr(dash + 1))) {
    return 0;
  }
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + dash, pid);
  return ec == std::errc() && end == name.data() + dash ? pid : 0;
}

// A save killed before its rename leaves its temporary behind; once its
// writer is gone nobody finishes it, so the next save takes it away.
void removeLeftovers(const std::string& path) {
  const std::string base = fs::path(path).filename().string();
  std::error_code ec;
  fs::directory_iterator it(directoryOf(path), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const pid_t writer = writerOfTemporary(it->path().filename().string(), base);
    if (writer > 0 && ::kill(writer, 0) != 0 && errno == ESRCH) {
      (void)::unlink(it->path().c_str());
    }
  }
}

// A step of a replacement that failed: the host's errno and what was done.
struct Failed {
  int err = 0;
  const char* operation = "";
  explicit operator bool() const { return err != 0; }
};

Failed failedIf(bool failed, const char* operation) {
  return failed ? Failed{errno, operation} : Failed{};
}

// The new file gets the old one's owner, group and mode: the BBS reads the
// bulletins as its own user. Fails when the door may not give them.
Failed takeOverAccess(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return Failed{errno, "look at the temporary file"};
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    const Failed chown = failedIf(::fchown(fd, old.st_uid, old.st_gid) != 0, "give the old owner");
    if (chown) return chown;
  }
  // After the chown, which clears the set-id bits.
  return failedIf(::fchmod(fd, old.st_mode & 07777) != 0, "give the old mode");
}

// Nothing failed when text stands at path; the temporary is gone either way.
Failed replaceBeside(const std::string& path, std::string_view text, const struct stat* old) {
  std::string temp;
  int fd = -1;
  for (int tried = 0; fd < 0 && tried < kTemporaryNamesTried; ++tried) {
    temp = temporaryBeside(path);
    // O_EXCL never opens what stands there, a planted link included.
    fd = retryingOnSignal([&] {
      return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    old != nullptr ? 0600 : 0666);
    });
    if (fd < 0 && errno != EEXIST) return Failed{errno, "create a temporary file beside"};
  }
  if (fd < 0) return Failed{EEXIST, "create a temporary file beside"};
  FileHandle file(fd);
  Failed failed;
  if (old != nullptr) failed = takeOverAccess(fd, *old);
  if (!failed) {
    const int err = writeAll(fd, text);
    if (err != 0) failed = Failed{err, "write"};
  }
  if (!failed) failed = failedIf(retryingOnSignal([&] { return ::fsync(fd); }) != 0, "fsync");
  const Failed closing = failedIf(file.release() != 0, "close");
  if (!failed) failed = closing;
  if (!failed) {
    failed = failedIf(retryingOnSignal([&] { return ::rename(temp.c_str(), path.c_str()); }) != 0,
                      "rename over");
  }
  if (failed) ::unlink(temp.c_str());
  return failed;
}

// What keeps a new file from standing beside the old one or taking its
// place, while the old one itself may still be written.
bool inPlaceMayHelp(const Failed& failed) {
  const int err = failed.err;
  return err == EACCES || err == EPERM || err == ENAMETOOLONG || err == EBUSY || err == EXDEV;
}

// The room a longer text needs, claimed as end-of-text marks after the old
// text: real bytes, so a full disk fails here before the old text changes,
// and a reader meanwhile still reads the old text up to the first mark.
// Returns errno of a failure; the room is given back then.
int claimRoom(int fd, off_t from, off_t to) {
  int err = ::lseek(fd, from, SEEK_SET) < 0 ? errno : 0;
  if (err == 0) err = writeAll(fd, std::string(static_cast<std::size_t>(to - from), kDosEndOfText));
  if (err != 0) (void)retryingOnSignal([&] { return ::ftruncate(fd, from); });
  if (err == 0 && ::lseek(fd, 0, SEEK_SET) < 0) err = errno;
  return err;
}

// The file rewritten where it stands, in an order that leaves a file reading
// as the old text or the new at every step: the room first, then the text
// over the old one, a shorter text followed by the end-of-text mark until
// the truncation. Only a stop inside the one write of the text can mix
// them, and then only past a page the kernel had already taken whole.
// Every writer of the door's files holds the lock of the door directory, so
// no lock of its own is taken here.
void writeInPlace(const std::string& path, std::string_view text, int openFlags) {
  FileHandle file(
      openOrFail(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | openFlags, "open for writing in place"));
  const int fd = file.get();
  struct stat st {};
  if (::fstat(fd, &st) != 0) failWith(errno, path, "look at");
  const bool regular = S_ISREG(st.st_mode);
  const auto newSize = static_cast<off_t>(text.size());
  const bool shrinks = regular && st.st_size > newSize;
  Failed failed;
  if (regular && newSize > st.st_size) {
    const int err = claimRoom(fd, st.st_size, newSize);
    if (err != 0) failed = Failed{err, "claim room in"};
  }
  std::string bytes(text);
  if (shrinks) bytes += kDosEndOfText;
  if (!failed) {
    const int err = writeAll(fd, bytes);
    if (err != 0) failed = Failed{err, "write in place"};
  }
  if (!failed && shrinks) {
    failed = failedIf(retryingOnSignal([&] { return ::ftruncate(fd, newSize); }) != 0, "truncate");
  }
  if (!failed && regular) {
    failed = failedIf(retryingOnSignal([&] { return ::fsync(fd); }) != 0, "fsync");
  }
  const Failed closing = failedIf(file.release() != 0, "close");
  if (!failed) failed = closing;
  if (failed) failWith(failed.err, path, failed.operation);
}

// The rename is only lasting once the directory entry has reached the disk.
void syncDirectoryOf(const std::string& path) {
  const int fd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)retryingOnSignal([&] { return ::fsync(fd); });
  ::close(fd);
}

// replaceFile's work on the path it settled on; openFlags are added where
// the file itself is opened.
void replaceAt(const std::string& path, const std::vector<std::string>& lines, int openFlags) {
  const std::string text = withLineEnds(lines);
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  const bool regular = exists && S_ISREG(old.st_mode);
  if (exists && !S_ISDIR(old.st_mode) && !writableByMode(path)) {
    throw DoorFailure(kPermissionDenied, wholePath(path), "replace", "the file is read-only");
  }
  // A device such as /dev/null is written, never replaced.
  if (exists && !regular && !S_ISDIR(old.st_mode)) return writeInPlace(path, text, openFlags);
  removeLeftovers(path);
  const Failed failed = replaceBeside(path, text, regular ? &old : nullptr);
  if (!failed) return syncDirectoryOf(path);
  if (regular && inPlaceMayHelp(failed)) return writeInPlace(path, text, openFlags);
  failWith(failed.err, path, failed.operation);
}

}  // namespace

// Root passes every access test; for it only a file without any write bit
// is read-only.
bool writableByMode(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
  return ::geteuid() != 0 || (st.st_mode & 0222) != 0;
}

void replaceFile(const std::string& given, const std::vector<std::string>& lines) {
  forgetKeptLooks();
  replaceAt(fileBehindLinks(checkedPath(given)), lines, 0);
}

// The rename puts the new file in place of a link that appears meanwhile,
// and the in-place write will not open one.
void replaceOwnFile(const std::string& given, const std::vector<std::string>& lines) {
  forgetKeptLooks();
  const std::string path = checkedPath(given);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    throw DoorFailure(kPathFileAccessError, wholePath(path), "replace",
                      S_ISLNK(st.st_mode)
                          ? "a symbolic link; the door writes its own files through none"
                          : "not a regular file");
  }
  replaceAt(path, lines, O_NOFOLLOW);
}

// The same decisions as replaceFile, in its order, with a temporary file
// created and taken away again where replaceFile would write one.
void checkReplaceable(const std::string& given) {
  forgetKeptLooks();
  const std::string path = fileBehindLinks(checkedPath(given));
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  const bool regular = exists && S_ISREG(old.st_mode);
  const bool directory = exists && S_ISDIR(old.st_mode);
  if (exists && !directory && !writableByMode(path)) {
    throw DoorFailure(kPermissionDenied, wholePath(path), "replace", "the file is read-only");
  }
  if (exists && !regular && !directory) return;
  const std::string temp = temporaryBeside(path);
  const int fd = retryingOnSignal([&] {
    return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  });
  if (fd >= 0) {
    ::close(fd);
    ::unlink(temp.c_str());
  } else if (const Failed failed{errno, "create a temporary file beside"};
             failed.err != EEXIST && !(regular && inPlaceMayHelp(failed))) {
    failWith(failed.err, path, failed.operation);
  }
  if (directory) failWith(EISDIR, path, "rename over");
}

}  // namespace nox
