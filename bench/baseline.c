/* The trivial programs bench_limits holds the door against, on the same
 * kind of line: each does the least a program can do for the same bytes.
 *
 *   bench_baseline screen FILE   writes FILE's bytes in one write, then waits
 *                                in poll until the line hangs up
 *   bench_baseline reply FILE    for every chunk the line brings, one write
 *                                of FILE's bytes
 *   bench_baseline echo          for every chunk, one write of that chunk
 *
 * Every wait is a poll on standard input, as the door's is. */
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static char bytes[64 * 1024];
static ssize_t length;

static int load(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return -1;
  length = read(fd, bytes, sizeof bytes);
  close(fd);
  return length < 0 ? -1 : 0;
}

static void raw(void) {
  struct termios t;
  if (tcgetattr(0, &t) != 0) return;
  cfmakeraw(&t);
  tcsetattr(0, TCSANOW, &t);
}

/* 0 once the line has hung up. */
static int waitForInput(void) {
  struct pollfd p = {0, POLLIN, 0};
  if (poll(&p, 1, -1) < 0) return 1;
  return (p.revents & POLLIN) != 0;
}

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  char chunk[1024];
  if (strcmp(mode, "screen") == 0 || strcmp(mode, "reply") == 0) {
    if (argc < 3 || load(argv[2]) != 0) return 2;
  } else if (strcmp(mode, "echo") != 0) {
    return 2;
  }
  raw();
  if (strcmp(mode, "screen") == 0) {
    if (write(1, bytes, (size_t)length) != length) return 1;
    while (waitForInput() && read(0, chunk, sizeof chunk) > 0) {
    }
    return 0;
  }
  while (waitForInput()) {
    ssize_t n = read(0, chunk, sizeof chunk);
    if (n <= 0) return 0;
    if (strcmp(mode, "echo") == 0) {
      if (write(1, chunk, (size_t)n) != n) return 1;
    } else if (write(1, bytes, (size_t)length) != length) {
      return 1;
    }
  }
  return 0;
}
