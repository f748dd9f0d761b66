#include "files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/door_failure.h"
#include "files/fields.h"
#include "files/file_io.h"

namespace nox {

namespace fs = std::filesystem;

namespace {

// Far beyond any file the door reads; a path naming an endless device
// (/dev/zero, a tty) fails instead of eating all memory or blocking.
constexpr std::size_t kLargestRead = 16u << 20;
// A door's own directory holds a dozen files or so.
constexpr std::size_t kMostKeptNames = 64;

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool isSymbolicLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

KeptLooks::Answers* gKept = nullptr;

}  // namespace

struct KeptLooks::Answers {
  struct Look {
    int error = 0;
    struct stat status {};
  };
  // A start-up asks about a dozen names: a list is quicker than a tree.
  template <typename Value>
  using Kept = std::vector<std::pair<std::string, Value>>;
  Kept<Look> linkStatus, status;
  Kept<std::vector<std::string>> listings;
};

KeptLooks::KeptLooks() : answers_(gKept == nullptr ? std::make_unique<Answers>() : nullptr) {
  if (answers_) gKept = answers_.get();
}

KeptLooks::~KeptLooks() {
  if (answers_ && gKept == answers_.get()) gKept = nullptr;
}

void forgetKeptLooks() {
  if (gKept == nullptr) return;
  gKept->linkStatus.clear();
  gKept->status.clear();
  gKept->listings.clear();
}

namespace {

template <typename Value>
const Value* keptFor(const KeptLooks::Answers::Kept<Value>& kept, std::string_view path) {
  for (const auto& [name, value] : kept) {
    if (name == path) return &value;
  }
  return nullptr;
}

KeptLooks::Answers::Look looked(int rc, const struct stat& st) {
  return {rc == 0 ? 0 : errno, st};
}

// lstat(2), or its answer kept.
KeptLooks::Answers::Look linkLook(const std::string& path) {
  if (gKept != nullptr) {
    if (const auto* kept = keptFor(gKept->linkStatus, path)) return *kept;
  }
  struct stat st {};
  const KeptLooks::Answers::Look look = looked(::lstat(path.c_str(), &st), st);
  if (gKept != nullptr) gKept->linkStatus.emplace_back(path, look);
  return look;
}

// stat(2), or its answer kept. Where the name is known to be no link, or
// known not to be reachable at all, lstat's answer is stat's too.
KeptLooks::Answers::Look look(const std::string& path) {
  if (gKept != nullptr) {
    if (const auto* kept = keptFor(gKept->status, path)) return *kept;
    // Asked as lstat, the answer serves the letter case search too.
    const KeptLooks::Answers::Look link = linkLook(path);
    if (link.error == ENOENT || (link.error == 0 && !S_ISLNK(link.status.st_mode))) return link;
  }
  struct stat st {};
  const KeptLooks::Answers::Look answer = looked(::stat(path.c_str(), &st), st);
  if (gKept != nullptr) gKept->status.emplace_back(path, answer);
  return answer;
}

bool pathPresent(const std::string& path) {
  return linkLook(path).error == 0;
}

// Gives each name in dir ("" for the working directory), "." and ".." among
// them, to take; false when dir cannot be listed. Nothing is built per entry
// unless the names are kept.
template <typename Take>
bool forEachName(const std::string& dir, Take take) {
  if (gKept != nullptr) {
    if (const auto* kept = keptFor(gKept->listings, dir)) {
      for (const std::string& name : *kept) take(name);
      return true;
    }
  }
  const int fd = retryingOnSignal([&] {
    return ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  });
  if (fd < 0) return false;
  const FileHandle listing(fd);
  std::vector<std::string> names;
  bool keep = gKept != nullptr;
  forEachEntry(fd, [&](std::string_view name) {
    take(name);
    if (!keep) return;
    names.emplace_back(name);
    // A directory shared by hundreds of nodes is listed again rather than
    // kept: the heap its names took would stay with every door.
    keep = names.size() <= kMostKeptNames;
  });
  if (keep) gKept->listings.emplace_back(dir, std::move(names));
  return true;
}

// Of the names that match name in any letter case, the smallest is taken
// (best: the one so far, empty for none), so the choice never depends on
// directory order.
void keepSmallestMatch(std::string& best, std::string_view found, std::string_view name) {
  if (found == "." || found == "..") return;
  if (sameIgnoringCase(found, name) && (best.empty() || found < best)) best = found;
}

// The entry of dir whose name matches name in any letter case, or empty.
std::string findIgnoringCase(const std::string& dir, const std::string& name) {
  std::string best;
  forEachName(dir, [&](std::string_view found) { keepSmallestMatch(best, found, name); });
  return best;
}

std::string joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string readUpTo(const std::string& given, std::size_t limit) {
  const std::string path = checkedPath(given);
  FileHandle file(openOrFail(path, O_RDONLY | O_NONBLOCK, "open for reading"));
  std::string data;
  // Every file the door reads before its first screen fits; a larger
  // buffer costs every door its pages of stack, each probed in turn.
  char buffer[4096];
  while (data.size() < limit) {
    const std::size_t want = std::min(sizeof buffer, limit - data.size());
    const ssize_t got = retryingOnSignal([&] { return ::read(file.get(), buffer, want); });
    if (got < 0) failWith(errno, path, "read");
    if (got == 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
    if (data.size() > kLargestRead)
      throw DoorFailure(kOutOfMemory, wholePath(path), "read",
                        "far larger than any file the door reads");
  }
  return data;
}

// A path from the root without an empty, "." or ".." part is whole already:
// making it absolute and normal gives it back as it is.
bool alreadyWhole(std::string_view path) {
  if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
  for (std::size_t start = 1; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string wholePath(const std::string& path) {
  if (path.empty()) return path;
  std::string resolved = resolvePath(path);
  if (alreadyWhole(resolved)) return resolved;
  std::error_code ec;
  const std::filesystem::path whole = std::filesystem::absolute(resolved, ec);
  if (ec) return path;
  // "." names the directory, without the separator normalising leaves.
  const std::filesystem::path normal = whole.lexically_normal();
  return normal.has_filename() || normal == normal.root_path() ? normal.string()
                                                               : normal.parent_path().string();
}

std::string resolvePath(const std::string& path) {
  if (path.empty() || pathPresent(path)) return path;
  if (path.find('/') == std::string::npos && path != "." && path != "..") {
    const std::string match = findIgnoringCase({}, path);
    return match.empty() ? path : match;
  }
  const fs::path given(path);
  const fs::path relative = given.relative_path();
  std::string built = given.has_root_directory() ? "/" : "";
  for (auto part = relative.begin(); part != relative.end(); ++part) {
    const std::string name = part->string();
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

std::vector<std::string> resolvePaths(const std::vector<std::string>& paths) {
  std::vector<std::string> resolved, matches(paths.size());
  std::vector<std::size_t> missing;
  for (const std::string& path : paths) {
    const bool singleName =
        !path.empty() && path != "." && path != ".." && path.find('/') == std::string::npos;
    if (singleName && !pathPresent(path)) missing.push_back(resolved.size());
    resolved.push_back(singleName ? path : resolvePath(path));
  }
  if (missing.empty()) return resolved;
  const bool listed = forEachName({}, [&](std::string_view found) {
    for (const std::size_t i : missing) keepSmallestMatch(matches[i], found, paths[i]);
  });
  if (!listed) return resolved;
  for (const std::size_t i : missing) {
    if (!matches[i].empty()) resolved[i] = matches[i];
  }
  return resolved;
}

bool fileExists(const std::string& path) {
  if (path.empty()) return false;
  // The exact name first, in one call: resolvePath would look for it again.
  std::optional<struct stat> st = statusOf(path);
  if (!st) st = statusOf(resolvePath(path));
  return st && !S_ISDIR(st->st_mode);
}

std::optional<struct stat> statusOf(const std::string& path) {
  const KeptLooks::Answers::Look answer = look(path);
  if (answer.error != 0) return std::nullopt;
  return answer.status;
}

std::optional<struct stat> linkStatusOf(const std::string& path) {
  const KeptLooks::Answers::Look answer = linkLook(path);
  if (answer.error != 0) return std::nullopt;
  return answer.status;
}

std::vector<std::string> readLines(const std::string& path) {
  std::string text = readAll(path);
  text.resize(beforeEndOfText(text).size());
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

void appendLine(const std::string& given, std::string_view line) {
  forgetKeptLooks();
  const std::string path = checkedPath(given);
  constexpr const char* kOpening = "open for appending";
  // The door's own logs: a link planted at the name would have the door
  // (perhaps as root) append to whatever it points at. A FIFO without a
  // reader fails instead of hanging the door.
  const int fd = retryingOnSignal([&] {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  0666);
  });
  if (fd < 0 && errno == ELOOP && isSymbolicLink(path)) {
    throw DoorFailure(kPathFileAccessError, wholePath(path), kOpening,
                      "a symbolic link; the door appends through none");
  }
  if (fd < 0) failWith(errno, path, kOpening);
  FileHandle file(fd);
  std::string text(line);
  text += "\r\n";
  int err = writeAll(file.get(), text);
  if (file.release() != 0 && err == 0) err = errno;
  if (err != 0) failWith(err, path, "append");
}

std::optional<std::vector<std::string>> crLfLines(std::string_view text) {
  constexpr std::string_view kEnd = "\r\n";
  if (!text.ends_with(kEnd)) return std::nullopt;
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find(kEnd, start);
    lines.emplace_back(text.substr(start, end - start));
    start = end + kEnd.size();
  }
  return lines;
}

}  // namespace nox
