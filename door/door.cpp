#include "door/door.h"

#include "door/visit_log.h"
#include "session/guards.h"

namespace nox {

Door::Door(Console& c, SerialDriver& line, Clock& k, Random& r)
    : console(c, k),
      clock(k),
      random(r),
      session(console, line, k, state),
      playerFile({}, k,
                 {[this] { return callerGone(session); },
                  [this](const std::string& text) { logLine(*this, text); }}),
      game{session, playerFile, r, table, player} {}

}  // namespace nox
