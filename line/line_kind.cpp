#include "line/line_kind.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nox {
namespace {

bool statOf(int fd, struct stat& st) {
  return fd >= 0 && ::fstat(fd, &st) == 0;
}

bool isFifo(int fd) {
  struct stat st {};
  return statOf(fd, st) && S_ISFIFO(st.st_mode);
}

bool isSocket(int fd) {
  struct stat st {};
  return statOf(fd, st) && S_ISSOCK(st.st_mode);
}

// A listening or never-connected socket has no peer and no caller behind it.
bool isConnectedSocket(int fd) {
  if (!isSocket(fd)) return false;
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
}

}  // namespace

std::string_view lineKindText(LineKind kind) {
  switch (kind) {
    case LineKind::pseudoTerminal:
      return "pseudo-terminal";
    case LineKind::pipes:
      return "pipes";
    case LineKind::socket:
      return "socket";
    case LineKind::uartDevice:
      return "UART device";
    case LineKind::none:
      break;
  }
  return "none";
}

LineKind lineKindOf(int inFd) {
  if (::isatty(inFd)) return LineKind::pseudoTerminal;
  if (isSocket(inFd)) return LineKind::socket;
  return LineKind::pipes;
}

bool isLiveLine(int inFd, int outFd) {
  if (::isatty(inFd)) return ::isatty(outFd) != 0;
  if (isFifo(inFd)) return isFifo(outFd);
  return isConnectedSocket(inFd) && isSocket(outFd);
}

bool isCallerHandle(int fd) {
  return fd >= 0 && (::isatty(fd) || isConnectedSocket(fd));
}

}  // namespace nox
