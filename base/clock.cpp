#include "base/clock.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "base/signals.h"

namespace nox {
namespace {

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::localtime_r(&now, &parts);
  return parts;
}

std::string formatted(const char* format, int a, int b, int c) {
  char buf[40];  // room for any int, so nothing is ever cut
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

}  // namespace

std::string SystemClock::dateText() {
  const std::tm t = localNow();
  return formatted("%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
}

std::string SystemClock::timeText() {
  const std::tm t = localNow();
  return formatted("%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
}

long SystemClock::secondsSinceMidnight() {
  const std::tm t = localNow();
  return t.tm_hour * 3600L + t.tm_min * 60L + t.tm_sec;
}

std::int64_t SystemClock::epochSeconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t SystemClock::monotonicMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

namespace {

// Nothing to watch: a plain sleep, whatever signal comes.
void sleepFor(std::int64_t ms) {
  timespec left{static_cast<std::time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool SystemClock::mayBeReady(int fd) const {
  return std::find(quiet_.begin(), quiet_.end(), fd) == quiet_.end();
}

void SystemClock::block(const WaitFor& what, std::int64_t timeoutMs) {
  quiet_.clear();
  if (what.writable < 0 && !what.hangUp && what.readable.empty()) {
    return sleepFor(timeoutMs > 0 ? timeoutMs : 0);
  }
  std::vector<pollfd> polled;
  polled.reserve(what.readable.size() + 2);
  for (int fd : what.readable) {
    if (fd >= 0) polled.push_back({fd, POLLIN, 0});
  }
  if (what.writable >= 0) polled.push_back({what.writable, POLLOUT, 0});
  // The wake pipe is never drained here: once a hang-up is signalled every
  // later wait must return at once too.
  if (what.hangUp) polled.push_back({hangupWakeFd(), POLLIN, 0});
  const std::int64_t deadline = monotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
  for (;;) {
    const std::int64_t left = deadline - monotonicMs();
    const int waitMs = left > 0 ? static_cast<int>(left < 86'400'000 ? left : 86'400'000) : 0;
    const int rc = ::poll(polled.data(), polled.size(), waitMs);
    if (rc >= 0) {
      quiet_.clear();
      for (const pollfd& p : polled) {
        if (p.revents == 0) quiet_.push_back(p.fd);
      }
    }
    if (rc > 0 || (rc < 0 && errno != EINTR)) return;
    if (rc < 0 && what.hangUp && hangupSignalled()) return;
    if (monotonicMs() >= deadline) return;
  }
}

}  // namespace nox
