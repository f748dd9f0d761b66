#include "door/watch_socket.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/door_failure.h"

namespace nox {
namespace {

constexpr int kBacklog = 8;

bool fitsAddress(const std::string& path) {
  return !path.empty() && path.size() < sizeof(sockaddr_un{}.sun_path);
}

sockaddr_un addressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

[[noreturn]] void fail(int err, const std::string& path, const char* operation) {
  throw systemFailure(err, path, operation);
}

std::string userName(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  char buf[1024];
  if (::getpwuid_r(uid, &entry, buf, sizeof buf, &found) != 0 || found == nullptr) return {};
  return found->pw_name;
}

}  // namespace

std::string whyNotAWatcher(const PeerIdentity& who, const struct stat& doorDirectory,
                           uid_t doorUser) {
  if (who.uid == 0 || who.uid == doorUser || who.uid == doorDirectory.st_uid) return {};
  const bool inGroup = who.gid == doorDirectory.st_gid ||
                       std::ranges::find(who.groups, doorDirectory.st_gid) != who.groups.end();
  if (inGroup && (doorDirectory.st_mode & S_IWGRP) != 0) return {};
  if (inGroup) return "the door directory's group may not write there";
  return "not the door directory's owner nor in its group";
}

std::string peerWords(const PeerIdentity& who) {
  const std::string name = userName(who.uid);
  std::string words = name.empty() ? std::string("a sysop") : "sysop \"" + name + "\"";
  return words + " (uid " + std::to_string(who.uid) + ", process " + std::to_string(who.pid) + ")";
}

bool peerOf(int fd, PeerIdentity& who) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
  who.uid = cred.uid;
  who.gid = cred.gid;
  who.pid = cred.pid;
  // The groups the peer had when it connected; an older kernel does not
  // tell them, and the primary group alone then counts.
  who.groups.assign(64, 0);
  for (int tries = 0; tries < 2; ++tries) {
    length = static_cast<socklen_t>(who.groups.size() * sizeof(gid_t));
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, who.groups.data(), &length) == 0) {
      who.groups.resize(length / sizeof(gid_t));
      return true;
    }
    if (errno != ERANGE) break;
    who.groups.assign(length / sizeof(gid_t) + 1, 0);
  }
  who.groups.clear();
  return true;
}

ListeningSocket listenAt(const std::string& path, gid_t group) {
  if (!fitsAddress(path)) fail(ENAMETOOLONG, path, "listen for watchers at");
  ListeningSocket made;
  made.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (made.fd < 0) fail(errno, path, "make a socket for");
  const auto failClosing = [&](const char* operation) {
    const int err = errno;
    ::close(made.fd);
    fail(err, path, operation);
  };
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) failClosing("remove the old socket");
  const sockaddr_un address = addressOf(path);
  // The mode comes from the umask; the door has one thread, so changing it
  // for the bind changes it for nothing else.
  const mode_t found = ::umask(0117);
  const int bound = ::bind(made.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::umask(found);
  if (bound != 0) failClosing("listen for watchers at");
  // Not a member of the group: the socket keeps the door's, still 0660.
  (void)::lchown(path.c_str(), static_cast<uid_t>(-1), group);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || ::listen(made.fd, kBacklog) != 0) {
    const int err = errno;
    ::unlink(path.c_str());
    ::close(made.fd);
    fail(err, path, "listen for watchers at");
  }
  made.device = st.st_dev;
  made.inode = st.st_ino;
  return made;
}

void closeListening(ListeningSocket& socket, const std::string& path) {
  if (socket.fd < 0) return;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && st.st_dev == socket.device && st.st_ino == socket.inode) {
    ::unlink(path.c_str());
  }
  ::close(socket.fd);
  socket.fd = -1;
}

int connectTo(const std::string& path) {
  std::string reach = path;
  int directory = -1;
  if (!fitsAddress(path)) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    directory = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return -1;
    reach = "/proc/self/fd/" + std::to_string(directory) + "/" + path.substr(slash + 1);
  }
  int fd = -1;
  if (fitsAddress(reach)) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(reach);
    if (fd >= 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      const int err = errno;
      ::close(fd);
      fd = -1;
      errno = err;
    }
  } else {
    errno = ENAMETOOLONG;
  }
  if (directory >= 0) {
    const int err = errno;
    ::close(directory);
    errno = err;
  }
  return fd;
}

}  // namespace nox
