#include "league/league_state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <vector>

#include "base/door_failure.h"
#include "files/text_file.h"
#include "league/league_config.h"
#include "league/league_error.h"
#include "league/waiting.h"

namespace nox {
namespace {

namespace fs = std::filesystem;

std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty() || text.size() > 18) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  while (!line.empty()) {
    const std::size_t blank = line.find(' ');
    out.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) break;
    line.remove_prefix(blank + 1);
  }
  return out;
}

bool readLine(LeagueState& state, std::string_view line) {
  const std::vector<std::string_view> w = words(line);
  if (w.size() == 2 && w[0] == "sent") {
    const auto n = number(w[1]);
    state.sent = n.value_or(0);
    return n.has_value();
  }
  if (w.size() == 3 && w[0] == "table") {
    const auto n = number(w[1]);
    state.tableTaken = n.value_or(0);
    state.tableMonth = w[2];
    return n.has_value();
  }
  if (w.size() == 3 && (w[0] == "taken" || w[0] == "queued")) {
    const auto address = parseFtnAddress(w[1]);
    const auto n = number(w[2]);
    if (!address || !n) return false;
    (w[0] == "taken" ? state.taken : state.tableQueued)[*address] = *n;
    return true;
  }
  return line.empty();
}

// "03-15-2026" and "21:30:05" as 2026031521300500: two digits spare for the
// sends of one second.
std::uint64_t clockSequence(Clock& clock) {
  const std::string date = clock.dateText();
  const std::string time = clock.timeText();
  if (date.size() != 10 || time.size() != 8) return 0;
  const std::string digits = date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) +
                             time.substr(0, 2) + time.substr(3, 2) + time.substr(6, 2) + "00";
  return number(digits).value_or(0);
}

}  // namespace

LeagueState readLeagueState(const fs::path& doorDirectory) {
  const fs::path path = doorDirectory / kLeagueStateName;
  LeagueState state;
  if (!fileExists(path.string())) return state;
  const std::vector<std::string> lines = readLines(path.string());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!readLine(state, lines[i])) {
      throw LeagueError{path.string() + ": line " + std::to_string(i + 1) + " is damaged"};
    }
  }
  return state;
}

void writeLeagueState(const fs::path& doorDirectory, const LeagueState& state) {
  std::vector<std::string> lines = {"sent " + std::to_string(state.sent)};
  if (state.tableTaken != 0) {
    lines.push_back("table " + std::to_string(state.tableTaken) + " " + state.tableMonth);
  }
  for (const auto& [address, sequence] : state.taken) {
    lines.push_back("taken " + ftnAddressText(address) + " " + std::to_string(sequence));
  }
  for (const auto& [address, sequence] : state.tableQueued) {
    lines.push_back("queued " + ftnAddressText(address) + " " + std::to_string(sequence));
  }
  replaceOwnFile((doorDirectory / kLeagueStateName).string(), lines);
}

std::uint64_t nextSequence(const LeagueState& state, Clock& clock) {
  return std::max(state.sent + 1, clockSequence(clock));
}

LeagueLock::LeagueLock(const fs::path& doorDirectory, const LockWait& wait) {
  const fs::path path = doorDirectory / kLeagueConfigName;
  fd_ = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw systemFailure(errno, path.string(), "open to lock");
  int err = 0;
  held_ = attemptUntilGivenUp(wait, [&] {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) err = errno;
    return err != 0;
  });
  if (err != 0) {
    ::close(fd_);
    fd_ = -1;
    throw systemFailure(err, path.string(), "lock");
  }
}

LeagueLock::~LeagueLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace nox
