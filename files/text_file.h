#pragma once
// Every file access of the door. Failures throw DoorFailure with the door's
// error number. Files are opened, used and closed inside one call. Every
// helper below opens resolvePath(path), so names match in any letter case.
#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nox {

// The path to open: the exact name when it exists, else a name that differs
// only in letter case, component by component; else the path unchanged.
std::string resolvePath(const std::string& path);
// resolvePath of each path. The single names not there as they stand are
// looked for in one listing of the working directory, not a scan each.
std::vector<std::string> resolvePaths(const std::vector<std::string>& paths);
bool fileExists(const std::string& path);
// stat(2) of path as it stands (no search in letter case); nothing when it
// fails.
std::optional<struct stat> statusOf(const std::string& path);
// lstat(2) of path as it stands, likewise.
std::optional<struct stat> linkStatusOf(const std::string& path);

// While one lives, in its thread, what the file system answered about a path
// (its status, its directory's names) is given again instead of asked anew:
// the start-up looks at the same few files many times over before its first
// screen. Any file this header writes forgets every answer kept. Not for a
// look that must be fresh, as under the player file's lock.
class KeptLooks {
 public:
  KeptLooks();
  ~KeptLooks();
  KeptLooks(const KeptLooks&) = delete;
  KeptLooks& operator=(const KeptLooks&) = delete;

  struct Answers;

 private:
  std::unique_ptr<Answers> answers_;
  KeptLooks* outer_;
};
// The file path names, whole, as a message names it: nodes start the door
// in directories of their own. The path unchanged when it cannot be made so.
std::string wholePath(const std::string& path);

// All lines; CR LF or a bare LF ends a line (files may mix them). A last line
// without a line end counts. Missing file: 53.
std::vector<std::string> readLines(const std::string& path);
// The whole file as bytes (for field readers that need line ends).
std::string readAll(const std::string& path);
// At most count bytes from the start.
std::string readBytes(const std::string& path, std::size_t count);

// Writes the lines, each ended by CR LF, to a new file beside the old one and
// renames it over it, so a failure part-way leaves the old file whole. The
// new file gets the old one's owner, group and mode; where the door may not
// give them, or may not create a file in the directory, the old file is
// rewritten in place instead (space claimed first, so a full disk changes
// nothing). A link is followed and stays; a device is written, not replaced;
// a file read-only by its mode fails with kPermissionDenied, untouched.
// Temporaries left by a killed writer are removed; files standing under a
// temporary name are skipped, never opened.
void replaceFile(const std::string& path, const std::vector<std::string>& lines);
// The lines that replaceFile writes back as exactly this text, when there
// are such lines: every line of it ends with CR LF.
std::optional<std::vector<std::string>> crLfLines(std::string_view text);
// replaceFile for a file the door makes itself (its own state, a file it
// sends): a symbolic link standing at path is never followed but refused
// with kPathFileAccessError, as is anything else but a regular file.
void replaceOwnFile(const std::string& path, const std::vector<std::string>& lines);
// Throws what replaceFile would throw before writing a byte (a bad name, a
// missing or unwritable directory, a directory in the way) and leaves no file
// behind, so that several files can be checked before any is replaced.
void checkReplaceable(const std::string& path);
// Whether the door's user may write the existing file path by its mode; for
// root, a file without any write bit is read-only too. replaceFile refuses
// such a file with kPermissionDenied.
bool writableByMode(const std::string& path);
// Appends one line and CR LF, creating the file when missing; never through a
// symbolic link (kPathFileAccessError).
void appendLine(const std::string& path, std::string_view line);

}  // namespace nox
