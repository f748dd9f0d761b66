#include "league/outbound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "base/door_failure.h"
#include "files/text_file.h"
#include "league/waiting.h"

namespace nox {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOwnFlag = "noxman ";

// A flag this door left behind when it was killed: its process is gone.
bool leftByDeadNoxman(const fs::path& flag) {
  std::string text;
  try {
    text = readBytes(flag.string(), 64);
  } catch (const DoorFailure&) {
    return false;
  }
  if (!text.starts_with(kOwnFlag)) return false;
  const long pid = std::strtol(text.c_str() + kOwnFlag.size(), nullptr, 10);
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool createFlag(const fs::path& flag) {
  const int fd = ::open(flag.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw systemFailure(errno, flag.string(), "create the busy flag");
  }
  const std::string text = std::string(kOwnFlag) + std::to_string(::getpid()) + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!written) {
    ::unlink(flag.c_str());
    throw systemFailure(ENOSPC, flag.string(), "write the busy flag");
  }
  return true;
}

// The path a flow file line lists, without its mark: '^' delete once sent,
// '#' truncate, '~' already sent.
struct FlowLine {
  char mark = 0;
  std::string path;
};

FlowLine flowLine(const std::string& line) {
  if (!line.empty() && (line[0] == '^' || line[0] == '#' || line[0] == '~' || line[0] == '-')) {
    return {line[0], line.substr(1)};
  }
  return {0, line};
}

bool ours(const FlowLine& line, const fs::path& directory, const std::string& prefix) {
  if (line.mark == '~') return false;
  const fs::path listed(line.path);
  return listed.parent_path() == directory && listed.filename().string().starts_with(prefix);
}

std::vector<std::string> flowLines(const fs::path& flow) {
  return fileExists(flow.string()) ? readLines(flow.string()) : std::vector<std::string>{};
}

void placeFile(const fs::path& file, const std::vector<std::string>& lines,
               const fs::path& linkFrom) {
  std::error_code ec;
  if (!linkFrom.empty()) {
    fs::remove(file, ec);
    fs::create_hard_link(linkFrom, file, ec);
    if (!ec) return;
  }
  replaceOwnFile(file.string(), lines);
}

}  // namespace

std::optional<BusyFlag> BusyFlag::take(const fs::path& flag, const LockWait& wait) {
  const bool taken = attemptUntilGivenUp(wait, [&] {
    if (createFlag(flag)) return true;
    if (!leftByDeadNoxman(flag)) return false;
    ::unlink(flag.c_str());
    return createFlag(flag);
  });
  if (!taken) return std::nullopt;
  return BusyFlag(flag);
}

BusyFlag::~BusyFlag() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

std::vector<fs::path> waitingFiles(const Outbound& outbound, const FtnAddress& to,
                                   const std::string& prefix) {
  const fs::path directory = outboundFor(outbound.base, outbound.ownZone, to);
  std::vector<fs::path> files;
  for (const std::string& text : flowLines(flowFile(directory, to))) {
    const FlowLine line = flowLine(text);
    if (ours(line, directory, prefix)) files.emplace_back(line.path);
  }
  return files;
}

Attached attachFile(const Outbound& outbound, const FtnAddress& to, const std::string& name,
                    const std::string& replacesPrefix, const std::vector<std::string>& lines,
                    const fs::path& linkFrom, const LockWait& wait) {
  const fs::path directory = outboundFor(outbound.base, outbound.ownZone, to);
  const fs::path flow = flowFile(directory, to);
  std::error_code ec;
  fs::create_directories(flow.parent_path(), ec);
  if (ec) throw systemFailure(ec.value(), flow.parent_path().string(), "make the outbound");
  Attached attached;
  const std::optional<BusyFlag> flag = BusyFlag::take(busyFlag(directory, to), wait);
  if (!flag) return attached;
  std::vector<std::string> kept;
  std::vector<fs::path> unsent;
  for (const std::string& text : flowLines(flow)) {
    const FlowLine line = flowLine(text);
    if (ours(line, directory, replacesPrefix)) {
      unsent.emplace_back(line.path);
    } else {
      kept.push_back(text);
    }
  }
  attached.file = directory / name;
  placeFile(attached.file, lines, linkFrom);
  kept.push_back("^" + attached.file.string());
  replaceOwnFile(flow.string(), kept);
  for (const fs::path& old : unsent) {
    if (old != attached.file) fs::remove(old, ec);
  }
  attached.replaced = static_cast<int>(unsent.size());
  attached.queued = true;
  return attached;
}

}  // namespace nox
