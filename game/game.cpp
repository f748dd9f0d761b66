#include "game/game.h"

#include "base/signals.h"

namespace nox {

// After a carrier loss the port is closed and the exit reason says it.
bool callerGone(const Terminal& t) {
  return hangupSignalled() || t.state.exitReason == exitCarrierLost ||
         (!t.state.localMode && t.serial.serialCarrierLost() != 0);
}

Game::Game(Console& c, SerialDriver& s, Clock& k, Random& rnd,
           const std::filesystem::path& doorDirectory)
    : Terminal(c, s, k),
      random(rnd),
      playerFile(doorDirectory, k,
                 {[this] { return callerGone(*this); },
                  [this](const std::string& line) {
                    if (tellSysop) tellSysop(line);
                  }}) {}

}  // namespace nox
