#pragma once
// The real noxman run on a pseudo-terminal that the test holds: the slave is
// the door's standard input and output, the master is the caller's (or the
// sysop's) end. Everything the door writes is collected while the test waits.
#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/process_wait.h"
#include "tests/support/temp_dir.h"

namespace nox::testing {

// Long enough for a door to end on a sanitizer build on a busy machine; a
// door that waits for a stall limit or the idle timeout is far beyond it.
inline constexpr int kDoorEndBoundMs = 3000;

// How the line is left for the door, as different BBS packages leave it.
enum class LineSetUp {
  fresh,   // a new pty's own settings
  cooked,  // echo, line editing, signals, CR to NL in, LF to CR LF out
  raw,     // cfmakeraw
};

struct PtyDoorOptions {
  std::string program;              // the noxman to run (the test's NOXMAN_BINARY)
  std::vector<std::string> args{};  // after the program's name
  std::vector<std::string> env{};   // NAME=value entries added to (or replacing) the test's own
  bool controllingTty = true;       // the line as controlling terminal: a hang-up brings SIGHUP
  LineSetUp line = LineSetUp::fresh;
  // The door as the child of a stand-in BBS that leads the session, outlives
  // the hang-up and exits with the door's exit status (128 + signal if killed).
  bool underSessionLeader = false;
  // A socket pair the door inherits, its end as this descriptor (-1: none),
  // as a BBS passes a socket door its caller. The test keeps both ends.
  int inheritedSocket = -1;
  // The caller is on that socket, not on the pty: standard input /dev/null,
  // standard output and error to dir/stderr.txt (the BBS's own console).
  // The test then reads, types and hangs up on the socket.
  bool callerOnSocket = false;
  int rows = 25;  // the pty's size
  int cols = 80;
  // The inherited socket is a TCP connection over loopback, as a BBS's
  // passthru socket is, instead of a socket pair.
  bool socketOverLoopback = false;
  // env is the whole environment, as a BBS that starts doors with its own.
  bool envOnly = false;
  // Where standard error goes (the BBS's log); empty: dir/stderr.txt.
  std::filesystem::path errorLog{};
  // The door is the process of this name below the one started (a shell a
  // BBS runs the command with may stand between); empty: the one started.
  std::string doorName{};
};

// A hang-up as a BBS gives it: the line closed before the signals or after
// them, each signal followed by a grace for the door to end. Without
// draining, nothing the door writes meanwhile is read, as a BBS that has
// stopped relaying leaves it.
struct HangUpStep {
  int signal;
  int graceMs;
};
struct HangUpWay {
  bool lineFirst;
  std::vector<HangUpStep> signals;
  bool drain = true;
};

class PtyDoor {
 public:
  // Starts the program in dir on a fresh pty of the options' size; its standard error (and
  // the stand-in BBS's) goes to the options' error log.
  PtyDoor(const std::filesystem::path& dir, const PtyDoorOptions& options);
  ~PtyDoor();
  PtyDoor(const PtyDoor&) = delete;
  PtyDoor& operator=(const PtyDoor&) = delete;

  // The door itself (not its stand-in BBS, nor a shell between); -1 when it
  // could not be learnt.
  pid_t pid();
  // Whether the door itself has ended within waitMs (it may outlive the
  // process the BBS started, a shell).
  bool doorGoneWithin(int waitMs);

  // Reads until what was received from offset `from` on contains marker, or
  // waitMs pass.
  bool waitFor(std::string_view marker, int waitMs, std::size_t from = 0);
  // Reads until done(received()) holds, or waitMs pass or the line closes.
  bool waitUntil(const std::function<bool(const std::string&)>& done, int waitMs);
  // As waitFor, typing answer at each prompt that arrives on the way.
  bool waitForAnswering(std::string_view marker, std::string_view prompt, std::string_view answer,
                        int waitMs, std::size_t from = 0);
  // What arrived since the last readUntil or readFor, up to and including
  // marker (all of it when marker never came within waitMs).
  std::string readUntil(std::string_view marker, int waitMs = 5000);
  // What arrived since the last readUntil or readFor, reading for waitMs.
  std::string readFor(int waitMs);
  // Everything the door has written so far.
  const std::string& received() const { return received_; }
  // What the door wrote to its standard error.
  std::string errors() const;

  // Types once the door waits for a key (see waitUntilBlocked).
  void type(std::string_view keys);
  // Types at once, whatever the door is doing.
  void typeAhead(std::string_view keys);
  // Gives the pty a new size; the door gets SIGWINCH.
  void resize(int rows, int cols);
  // Closes the master: the line hangs up.
  void hangUp();
  // The wait status once the door (or its stand-in BBS) has ended within
  // waitMs; reads on meanwhile.
  std::optional<int> waitExit(int waitMs);
  // Hangs up and waits as waitExit, timing how long the door took to end.
  struct Ended {
    std::optional<int> status;
    long long tookMs;
  };
  Ended hangUpAndWaitExit(int waitMs);
  // Hangs up the given way, signalling the process the BBS started (the
  // stand-in BBS's child). signalsSent: how many of the signals it took
  // (0 when the door ended on the closed line alone); status is empty when
  // the door outlived them all and waitMs more.
  struct HungUp {
    std::optional<int> status;
    int signalsSent;
    long long tookMs;
  };
  HungUp hangUpAs(const HangUpWay& way, int waitMs);
  // As a BBS that relays the line in steps of stepMs and stops the moment
  // the door has ended: nothing is read once the end is seen.
  std::optional<int> relayUntilExit(int waitMs, int stepMs);

  // The inherited socket pair: the test's copy of the door's end and the
  // caller's end (-1 without one; the caller's end once hung up).
  int socketDoorEnd() const { return socketDoor_; }
  int socketCallerEnd() const { return socketCaller_; }

  // The line's settings as the door found them, and as they are now.
  const termios& settingsAtStart() const { return atStart_; }
  termios lineSettings() const;

 private:
  bool readSome(int waitMs);
  std::optional<int> awaitEnd(int waitMs, bool drain);

  int master_ = -1;  // the caller's end: the pty master, or the socket
  int socketDoor_ = -1;
  int socketCaller_ = -1;
  pid_t waited_ = -1;  // the process whose end is the door's end
  pid_t door_ = -1;    // the process the stand-in BBS started
  pid_t named_ = -1;   // the door found by its name below it
  std::filesystem::path errPath_;
  std::string doorName_;
  termios atStart_{};
  std::string received_;
  std::size_t readTo_ = 0;  // where the next readUntil or readFor starts
};

// A DOOR.SYS of 25 lines for a caller on COM1: node on line 4, the name on
// line 10, the minutes on line 19, colour on line 20, "0" elsewhere.
std::string gapDropFile(std::string_view caller, int minutes, std::string_view node);

// A GAP board's door directory for a caller on COM1: Nox.cfg naming the BBS
// "Test BBS" and unlimited plays, board.txt, a DOOR.SYS with the name on line
// 10, the minutes on line 19 and colour on line 20, and nox.dat copied from
// the starter file (the test's NOX_SOURCE_DIR/data/nox.dat).
void writeGapDoor(const TempDir& dir, std::string_view caller, int dropFileMinutes,
                  const std::filesystem::path& starterPlayerFile);
// The same in a directory of the test's choosing (several boards in one test).
void writeGapDoor(const std::filesystem::path& dir, std::string_view caller, int dropFileMinutes,
                  const std::filesystem::path& starterPlayerFile);

// Node node of a GAP board in dir, whose board.txt the test writes: nodeN.cfg
// naming nodeN.sys (a DOOR.SYS of the caller on COM1, node N on line 4, 30
// minutes, colour), the plays a day of playLimit ("U" or "O"), and bulletins
// nodeN.ans and nodeN.asc. Returns the path of nodeN.cfg.
std::string writeGapNode(const TempDir& dir, int node, std::string_view caller,
                         std::string_view playLimit);

// Enter at the titles', the champion's and the statistics' pauses: past them
// the caller is admitted, so from the main menu on the visit is saved. False
// when a pause or the menu does not come within waitMs.
bool reachMainMenu(PtyDoor& door, int waitMs = 5000);

// The processes below root (root itself included) of that name, nearest first.
std::vector<pid_t> descendantsNamed(pid_t root, const std::string& name);

// The libfaketime preload library, or an empty path when it is not installed.
std::filesystem::path fakeTimeLibrary();
// NAME=value entries that run a program on libfaketime's clock as faketime
// says ("+0 x60": sixty times faster; "@2026-03-15 12:00:00": each process
// starts at that moment), the sanitizer's check of the preload order off.
// Empty when libfaketime is not installed.
std::vector<std::string> fakeTimeEnvironment(const std::string& faketime);

}  // namespace nox::testing
