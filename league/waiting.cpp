#include "league/waiting.h"

#include <algorithm>
#include <cstdint>

namespace nox {
namespace {

// A mailer's session or another node's send takes a while; no need to
// ask more often.
constexpr std::int64_t kRetryMs = 50;

}  // namespace

bool attemptUntilGivenUp(const LockWait& wait, const std::function<bool()>& attempt) {
  for (;;) {
    if (attempt()) return true;
    const std::int64_t now = wait.clock.monotonicMs();
    const std::int64_t giveUpAt = wait.giveUpAtMs();
    if (now >= giveUpAt) return false;
    wait.clock.wait({.hangUp = false}, std::min(kRetryMs, giveUpAt - now));
  }
}

}  // namespace nox
