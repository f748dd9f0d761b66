#pragma once
// What a descriptor is as a line to the caller: the BBS may leave the caller
// on the standard line or pass a descriptor of its own (DOOR32.SYS).
#include <string_view>

namespace nox {

enum class LineKind { none, pseudoTerminal, pipes, socket, uartDevice };

// "none", "pseudo-terminal", "pipes", "socket", "UART device".
std::string_view lineKindText(LineKind kind);

// How the door treats inFd as its line: a terminal, a socket, or else like
// pipes (a file or /dev/null included).
LineKind lineKindOf(int inFd);

// True when inFd and outFd form a live line: both terminals, both pipes, or
// a connected socket.
bool isLiveLine(int inFd, int outFd);

// True when fd is open and a terminal or a connected socket.
bool isCallerHandle(int fd);

}  // namespace nox
