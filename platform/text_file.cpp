#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/door_failure.h"

namespace nox {

namespace fs = std::filesystem;

namespace {

constexpr char kDosEndOfText = '\x1a';
// Far beyond any file the door reads; a path naming an endless device
// (/dev/zero, a tty) fails instead of eating all memory or blocking.
constexpr std::size_t kLargestRead = 16u << 20;

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool pathPresent(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name matches name in any letter case; the smallest
// such name when several do, so the choice never depends on directory order.
std::string findIgnoringCase(const std::string& dir, const std::string& name) {
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? "." : dir, ec);
  std::string best;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (sameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  return best;
}

std::string joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// A missing file inside a missing directory is "path not found", as DOS says.
[[noreturn]] void failWith(int err, const std::string& path) {
  int number = errorNumberFromErrno(err);
  if (err == ENOENT) {
    const std::string parent = fs::path(path).parent_path().string();
    struct stat st {};
    if (!parent.empty() && (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
      number = kPathNotFound;
    }
  }
  throw DoorFailure{number};
}

std::string checkedPath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) throw DoorFailure{kBadFileName};
  return resolvePath(path);
}

// Closes the descriptor on every way out.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closing can report a late write error, so callers that wrote ask for it.
  int release() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

int openOrFail(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) failWith(errno, path);
  return fd;
}

std::string readUpTo(const std::string& given, std::size_t limit) {
  const std::string path = checkedPath(given);
  FileHandle file(openOrFail(path, O_RDONLY | O_NONBLOCK));
  std::string data;
  char buffer[65536];
  while (data.size() < limit) {
    const std::size_t want = std::min(sizeof buffer, limit - data.size());
    const ssize_t got = ::read(file.get(), buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failWith(errno, path);
    if (got == 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
    if (data.size() > kLargestRead) throw DoorFailure{kOutOfMemory};
  }
  return data;
}

// Returns errno of the first failure, 0 when every byte went out.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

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
  return path + ".nox-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

// A sysop may link a bulletin or the player file elsewhere; the file the link
// names is the one replaced, and the link stays.
std::string replacementTarget(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path target = fs::canonical(path, ec);
  return ec ? path : target.string();
}

// The rename is only lasting once the directory entry has reached the disk.
void syncDirectoryOf(const std::string& path) {
  std::string parent = fs::path(path).parent_path().string();
  if (parent.empty()) parent = ".";
  const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string resolvePath(const std::string& path) {
  if (path.empty() || pathPresent(path)) return path;
  const fs::path given(path);
  std::string built = given.has_root_directory() ? "/" : "";
  for (const fs::path& part : given.relative_path()) {
    const std::string name = part.string();
    const std::string exact = joined(built, name);
    if (name.empty() || name == "." || name == ".." || pathPresent(exact)) {
      built = exact;
      continue;
    }
    const std::string match = findIgnoringCase(built, name);
    built = match.empty() ? exact : joined(built, match);
  }
  // A trailing slash names the same directory; keep it as it was written.
  if (!path.empty() && path.back() == '/' && !built.empty() && built.back() != '/') built += '/';
  return built;
}

bool fileExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(resolvePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<std::string> readLines(const std::string& path) {
  std::string text = readAll(path);
  // DOS text ends at the first Ctrl-Z; editors and BBSes still write one.
  const std::size_t end = text.find(kDosEndOfText);
  if (end != std::string::npos) text.resize(end);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find('\n', start);
    const bool lastLine = stop == std::string::npos;
    if (lastLine) stop = text.size();
    std::size_t lineEnd = stop;
    if (!lastLine && lineEnd > start && text[lineEnd - 1] == '\r') --lineEnd;
    lines.emplace_back(text, start, lineEnd - start);
    start = stop + 1;
  }
  return lines;
}

std::string readAll(const std::string& path) {
  return readUpTo(path, SIZE_MAX);
}

std::string readBytes(const std::string& path, std::size_t count) {
  return readUpTo(path, count);
}

void replaceFile(const std::string& given, const std::vector<std::string>& lines) {
  const std::string path = replacementTarget(checkedPath(given));
  const std::string temp = temporaryBeside(path);
  FileHandle file(openOrFail(temp, O_WRONLY | O_CREAT | O_EXCL, 0666));
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // Readers such as the BBS keep the access they had to the old file.
    (void)::fchmod(file.get(), old.st_mode & 07777);
  }
  int err = writeAll(file.get(), withLineEnds(lines));
  if (err == 0 && ::fsync(file.get()) != 0) err = errno;
  if (file.release() != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    failWith(err, path);
  }
  syncDirectoryOf(path);
}

void appendLine(const std::string& given, std::string_view line) {
  const std::string path = checkedPath(given);
  FileHandle file(openOrFail(path, O_WRONLY | O_APPEND | O_CREAT, 0666));
  std::string text(line);
  text += "\r\n";
  int err = writeAll(file.get(), text);
  if (file.release() != 0 && err == 0) err = errno;
  if (err != 0) failWith(err, path);
}

}  // namespace nox
