#pragma once
// Files that stand for running processes, kept in a directory of their own.
// A process holds its file with an exclusive flock for as long as its
// LiveFile lives. The system drops that lock when the process dies, however
// it dies, so a reader tells a live holder from a dead one by trying the
// lock and never takes a killed process for a running one. The directory's
// own lock keeps a look at the files and the making of one apart, so a
// process can look for others and enter itself in one step. Nothing here is
// opened through a symbolic link.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_lock.h"

namespace nox {

struct LiveEntry {
  std::string name;  // the file's name in the directory
  std::string contents;
};

// One process's file; removed when the object goes, the lock dropped after.
class LiveFile {
 public:
  LiveFile(LiveFile&& other) noexcept;
  LiveFile& operator=(LiveFile&&) = delete;
  LiveFile(const LiveFile&) = delete;
  ~LiveFile();
  const std::string& name() const { return name_; }
  const std::string& contents() const { return contents_; }
  // Writes contents over the file's, which stays held. A reader sees the
  // old or the new whole without a lock when the two differ in one byte
  // only (a flag, a count of one digit). False when it could not be written.
  bool rewrite(std::string_view contents);

 private:
  friend class LiveDirectory;
  LiveFile(int directoryFd, int fd, std::string name, std::string contents);
  int directoryFd_;
  int fd_;
  std::string name_;
  std::string contents_;
};

class LiveDirectory {
 public:
  // Opens dir, made first when create is set and it is missing, and takes
  // its lock, waiting as wait says. A dir that is missing (and not to be
  // made) is no failure: it has no files. Other failures, a link standing at
  // dir among them, throw DoorFailure. A name that is a file's name followed
  // by companionSuffix (when not empty) is that file's companion, made by
  // its holder: it goes when the file is found dead or missing.
  LiveDirectory(const std::string& dir, bool create, const LockWait& wait,
                std::string companionSuffix = {});
  ~LiveDirectory();
  LiveDirectory(LiveDirectory&& other) noexcept;
  LiveDirectory(const LiveDirectory&) = delete;
  LiveDirectory& operator=(const LiveDirectory&) = delete;
  LiveDirectory& operator=(LiveDirectory&&) = delete;

  bool exists() const { return fd_ >= 0; }
  // Whether the lock was had in time; the calls below need it.
  bool held() const { return lock_.has_value() && lock_->held(); }

  // The files whose holders live, in no particular order. Files nobody holds
  // are removed where this process may remove them, and left out either
  // way, their companions with them.
  std::vector<LiveEntry> liveFiles() const;
  // The same, each file handed to visit as it is read and kept by none: a
  // look through many visits' files takes the memory of one.
  void visitLiveFiles(const std::function<void(const LiveEntry&)>& visit) const;
  // Makes a file of its own with contents, held until the result goes; its
  // name begins with stem. Throws DoorFailure.
  LiveFile enter(std::string_view stem, std::string_view contents) const;

 private:
  std::string path_;
  std::string companionSuffix_;
  int fd_ = -1;
  std::optional<FileLock> lock_;
};

}  // namespace nox
