#pragma once
// The terminal the console holds, given back on every way out: the console's
// own end, atexit, std::terminate and a fatal signal, where no console
// object is reachable. One terminal per process. Also the resize signal,
// turned into a descriptor a wait can watch.
#include <termios.h>

namespace nox {

// Once curses owns the terminal: saved are the settings to put back. Needs
// the terminal's terminfo entry loaded (for its reset texts).
void holdTerminalSettings(const termios& saved);
// Ends curses and puts the saved settings back; nothing when none are held.
void restoreHeldTerminal();

// SIGWINCH makes the returned descriptor readable; -1 when it cannot.
int watchResizes();
// True when a resize was signalled since the last call.
bool takeResizeSignal();

}  // namespace nox
