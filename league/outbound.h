#pragma once
// Files for another node through the mailer's BinkleyTerm-style outbound: a
// file beside the flow file, listed there with '^' so the mailer deletes it
// once sent. While the flow file is changed this door holds the node's busy
// flag, as mailers do, and it waits while the mailer holds it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/file_lock.h"
#include "league/ftn_address.h"

namespace nox {

// The node's busy flag, created with O_EXCL and removed on every way out.
class BusyFlag {
 public:
  // Waits as wait says while another program holds it. A flag left by a
  // noxman that is no longer running is taken over.
  static std::optional<BusyFlag> take(const std::filesystem::path& flag, const LockWait& wait);
  ~BusyFlag();
  BusyFlag(BusyFlag&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;
  BusyFlag& operator=(BusyFlag&&) = delete;

 private:
  explicit BusyFlag(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

struct Outbound {
  std::filesystem::path base;  // the outbound of the mailer's own zone
  int ownZone = 0;
};

struct Attached {
  bool queued = false;         // false: the mailer held the node's flag too long
  std::filesystem::path file;  // where the file now stands
  int replaced = 0;            // files of the same kind taken out unsent
};

// Puts the file for `to` under name into its outbound and lists it. Unsent
// files listed there whose names start with replacesPrefix are taken out of
// the list and deleted first. The file is linked from linkFrom when that is
// given and possible, else written from lines (a new file renamed into
// place, so the mailer never finds half of it).
Attached attachFile(const Outbound& outbound, const FtnAddress& to, const std::string& name,
                    const std::string& replacesPrefix, const std::vector<std::string>& lines,
                    const std::filesystem::path& linkFrom, const LockWait& wait);

// The files listed for `to` and not yet sent whose names start with prefix.
std::vector<std::filesystem::path> waitingFiles(const Outbound& outbound, const FtnAddress& to,
                                                const std::string& prefix);

}  // namespace nox
