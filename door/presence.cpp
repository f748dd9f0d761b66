#include "door/presence.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "records/player_file_text.h"
#include "session/guards.h"

namespace nox {
namespace {

template <typename Number>
bool numberFrom(std::string_view text, Number& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Node 2 before node 10; nodes that are no numbers after them, by text.
bool beforeByNode(const VisitRecord& a, const VisitRecord& b) {
  const bool aNumber = allDigits(a.node), bNumber = allDigits(b.node);
  if (aNumber != bNumber) return aNumber;
  if (aNumber && a.node.size() != b.node.size()) return a.node.size() < b.node.size();
  if (a.node != b.node) return a.node < b.node;
  return a.pid < b.pid;
}

}  // namespace

std::string visitNode(const DoorState& s) {
  if (s.runMode == RunMode::local) return std::string(localText);
  return s.nodeOption.empty() ? s.nodeText : s.nodeOption;
}

std::string nodeWords(std::string_view node) {
  return node.empty() ? std::string("another node") : "node " + std::string(node);
}

std::string watchPointPath(std::string_view dir, std::string_view recordFile) {
  return std::string(dir) + "/" + std::string(recordFile) + kWatchPointSuffix;
}

int minutesLeftAt(const VisitRecord& record, std::int64_t nowMs) {
  const std::int64_t counted =
      nowMs < record.nextTickMs ? 0 : 1 + (nowMs - record.nextTickMs) / kTickMs;
  return static_cast<int>(std::max<std::int64_t>(0, record.minutesLeft - counted));
}

std::string recordText(const VisitRecord& r) {
  return "node " + r.node + "\nname " + r.name + "\nminutes " + std::to_string(r.minutesLeft) +
         "\nnext-tick " + std::to_string(r.nextTickMs) + "\nsince " + r.since + "\npid " +
         std::to_string(r.pid) + "\nwatchers " + std::to_string(r.watchers) + "\n";
}

std::optional<VisitRecord> parseRecord(std::string_view text) {
  VisitRecord r;
  bool hasPid = false;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, blank), value = line.substr(blank + 1);
    if (key == "node") r.node = value;
    if (key == "name") r.name = value;
    if (key == "since") r.since = value;
    if (key == "minutes" && !numberFrom(value, r.minutesLeft)) return std::nullopt;
    if (key == "next-tick" && !numberFrom(value, r.nextTickMs)) return std::nullopt;
    if (key == "pid") hasPid = numberFrom(value, r.pid) && r.pid > 0;
    if (key == "watchers" && !numberFrom(value, r.watchers)) return std::nullopt;
  }
  if (!hasPid) return std::nullopt;
  return r;
}

Presence::Presence(bool create, const LockWait& wait, const std::string& dir)
    : dir_(dir, create, wait, kWatchPointSuffix) {}

void Presence::visitRecords(const std::function<void(VisitRecord&)>& visit) const {
  dir_.visitLiveFiles([&](const LiveEntry& entry) {
    if (std::optional<VisitRecord> record = parseRecord(entry.contents)) {
      record->file = entry.name;
      visit(*record);
    }
  });
}

std::vector<VisitRecord> Presence::running() const {
  std::vector<VisitRecord> visits;
  visitRecords([&](VisitRecord& record) { visits.push_back(std::move(record)); });
  std::sort(visits.begin(), visits.end(), beforeByNode);
  return visits;
}

// Every start looks here: with a record per node, keeping them all would
// leave each idle door's heap as big as the list of nodes.
std::optional<VisitRecord> Presence::playing(std::string_view userName) const {
  std::optional<VisitRecord> first;
  visitRecords([&](VisitRecord& record) {
    if (sameCaller(record.name, userName) && (!first || beforeByNode(record, *first))) {
      first = std::move(record);
    }
  });
  return first;
}

LiveFile Presence::enter(const VisitRecord& self) const {
  return dir_.enter(std::to_string(self.pid), recordText(self));
}

}  // namespace nox
