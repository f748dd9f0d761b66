#pragma once
// The real noxman run on a pseudo-terminal that the test holds: the slave is
// the door's standard input and output, the master is the caller's (or the
// sysop's) end. Everything the door writes is collected while the test waits.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/door_fixture.h"

namespace nox::testing {

struct PtyDoorOptions {
  std::string program;            // the noxman to run (the test's NOXMAN_BINARY)
  std::vector<std::string> args;  // after the program's name
  std::vector<std::string> env;   // NAME=value entries added to (or replacing) the test's own
  bool controllingTty = true;     // the line as controlling terminal: a hang-up brings SIGHUP
};

class PtyDoor {
 public:
  // Starts the program in dir on a fresh 80x25 pty; its standard error goes to
  // dir/stderr.txt.
  PtyDoor(const std::filesystem::path& dir, const PtyDoorOptions& options);
  ~PtyDoor();
  PtyDoor(const PtyDoor&) = delete;
  PtyDoor& operator=(const PtyDoor&) = delete;

  // Reads until what was received from offset `from` on contains marker, or
  // waitMs pass.
  bool waitFor(std::string_view marker, int waitMs, std::size_t from = 0);
  // Reads until nothing more has come for quietMs (the door waits for a key),
  // or waitMs pass; true when it went quiet.
  bool waitQuiet(int quietMs, int waitMs);
  // Everything the door has written so far.
  const std::string& received() const { return received_; }
  // Types once the door waits for a key (see waitUntilWaiting).
  void type(std::string_view keys);
  // Closes the master: the line hangs up.
  void hangUp();
  // The wait status once the door has ended within waitMs; reads on meanwhile.
  std::optional<int> waitExit(int waitMs);

 private:
  bool readSome(int waitMs);

  int master_ = -1;
  pid_t pid_ = -1;
  std::string received_;
};

// A GAP board's door directory for a caller on COM1: Nox.cfg naming the BBS
// "Test BBS" and unlimited plays, board.txt, a DOOR.SYS with the name on line
// 10, the minutes on line 19 and colour on line 20, and nox.dat copied from
// the starter file (the test's NOX_SOURCE_DIR/data/nox.dat).
void writeGapDoor(const TempDir& dir, std::string_view caller, int dropFileMinutes,
                  const std::filesystem::path& starterPlayerFile);

// Returns once the process sleeps in poll(), as the door does while it waits
// for a key, or after about two seconds. The door throws away what a caller
// typed before its question, so a test types only then, as a person would.
void waitUntilWaiting(pid_t pid);

// The libfaketime preload library, or an empty path when it is not installed.
std::filesystem::path fakeTimeLibrary();

}  // namespace nox::testing
