#pragma once
// Which visits are running now in the door directory. Each running visit
// keeps a small record in the directory "nox.who", one file per visit that
// its process holds (files/live_file.h), so a door that was killed never
// looks alive. --who lists the records, --remove-player refuses a player on
// line, a caller already playing on one node is refused on another, and the
// sysop's watch finds a visit's node and process by them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/live_file.h"
#include "session/door_state.h"

namespace nox {

inline constexpr const char* kPresenceDirName = "nox.who";
// A visit's watch point, the socket its sysops attach to, is named after
// its record: "nox.who/4711" and "nox.who/4711.watch".
inline constexpr const char* kWatchPointSuffix = ".watch";
// How long a visit waits while another process looks at the records: a look
// takes milliseconds, and a caller who hangs up meanwhile must still be
// saved before the BBS gives up on the door.
inline constexpr int kPresencePatienceMs = 2000;

struct VisitRecord {
  std::string node;             // visitNode of the visit; empty when not known
  std::string name;             // the caller, as the drop file gave the name
  int minutesLeft = 0;          // when the record was made
  std::int64_t nextTickMs = 0;  // monotonic time of the first minute counted after that
  std::string since;            // "MM-DD-YYYY hh:mm:ss", the visit's start
  long pid = 0;                 // the door's process
  int watchers = 0;             // sysops watching it now (door/watched_console.h)
  std::string file = {};        // the record's name in its directory, as running() found it
};

// The one place the node of a visit comes from: "LOCAL" for a LOCAL game,
// else the node given by --node, else the drop file's node; empty when
// none is known.
std::string visitNode(const DoorState& s);
// "node 3", or "another node" when the node is not known.
std::string nodeWords(std::string_view node);
// The socket of the visit whose record is recordFile in the directory dir.
std::string watchPointPath(std::string_view dir, std::string_view recordFile);
// Minutes left at monotonic time nowMs, counted as the visit's own minute
// timer counts them; never below 0.
int minutesLeftAt(const VisitRecord& record, std::int64_t nowMs);

// The record as its file holds it, one "key value" line each; a text
// without a pid is no record. Keys it does not know are passed over.
std::string recordText(const VisitRecord& record);
std::optional<VisitRecord> parseRecord(std::string_view text);

// The records, looked at under the presence lock (which is not the lock of
// nox.dat); whatever is done while this object lives is one step to the
// other processes.
class Presence {
 public:
  // The records in dir. create: make the directory when it is missing (a
  // visit does, a look does not). Waits for the lock as wait says; held()
  // tells. Failures throw DoorFailure. Watch points whose visit is gone go
  // with its record.
  Presence(bool create, const LockWait& wait, const std::string& dir = kPresenceDirName);
  bool exists() const { return dir_.exists(); }
  bool held() const { return dir_.held(); }
  // Every visit running now, by node.
  std::vector<VisitRecord> running() const;
  // The running visit that the door would take for this caller: names are
  // matched as the player file matches callers.
  std::optional<VisitRecord> playing(std::string_view userName) const;
  // Records this process's visit until the result goes.
  LiveFile enter(const VisitRecord& self) const;

 private:
  // Each running visit's record as it is read, in no particular order.
  void visitRecords(const std::function<void(VisitRecord&)>& visit) const;
  LiveDirectory dir_;
};

}  // namespace nox
