#pragma once
// Asks the caller's terminal whether it draws UTF-8: where the cursor is,
// then one two-byte character at column 1, then where the cursor is again.
// A UTF-8 terminal moved one column, a code page 437 one two. The cells the
// probe wrote are blanked and the cursor put back where it was found.
#include <cstdint>

#include "base/clock.h"
#include "line/serial_driver.h"

namespace nox {

inline constexpr std::int64_t kCharsetProbeMs = 500;

// True when the terminal answered both questions within budgetMs and moved
// one column. The line sends as it is (no translation yet); what arrives
// meanwhile is consumed.
bool probeUtf8Terminal(SerialDriver& line, Clock& clock, std::int64_t budgetMs = kCharsetProbeMs);

}  // namespace nox
