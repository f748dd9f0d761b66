#pragma once
// The host's side of the sysop's watch: the Unix socket a door listens on,
// the one a watcher connects with, who is at the other end, and whether that
// user may watch at all.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace nox {

struct PeerIdentity {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // the supplementary ones
  pid_t pid = 0;
};

// Empty when who may write the door's files, and so may watch its visits:
// root, the door's own user, the door directory's owner, or a member of
// its group while the group may write there. Otherwise why not.
std::string whyNotAWatcher(const PeerIdentity& who, const struct stat& doorDirectory,
                           uid_t doorUser);

// "sysop \"sam\" (uid 1000, process 4242)", for the log.
std::string peerWords(const PeerIdentity& who);

// Who is at the far end of a connected Unix socket; false when the system
// does not say.
bool peerOf(int fd, PeerIdentity& who);

// A socket file the door made, and removes only while it is still that one.
struct ListeningSocket {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
};

// Listens at path, non-blocking: whatever stands there goes first (the
// socket of a door that was killed), the socket is made with mode 0660 and
// given group where the door may give it. Throws DoorFailure naming path.
ListeningSocket listenAt(const std::string& path, gid_t group);
// Closes it and removes its file, unless another file stands there now.
void closeListening(ListeningSocket& socket, const std::string& path);

// A non-blocking connection to the socket at path; -1 with errno set when
// there is none. A path too long for a socket address is reached through
// its directory.
int connectTo(const std::string& path);

}  // namespace nox
