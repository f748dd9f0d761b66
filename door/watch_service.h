#pragma once
// The sysop's watch as the door offers it for one visit: where its socket
// is, what the log is told, and the visit's record among those running
// kept saying how many watch.
#include <string>

#include "session/door_state.h"

namespace nox {

struct Door;

// Once the visit is recorded among those running and no terminal shows its
// screen, sysops may watch it from the next wait on (door/watched_console.h).
void offerWatch(Door& d);
// The visit is over: its watchers see the last screen and how it ended.
void endWatch(Door& d);
// "sysop recall (exit reason 10)", as a watcher is told.
std::string endingWords(ExitReason reason);

}  // namespace nox
