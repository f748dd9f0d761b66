#include "game/game.h"

#include "base/signals.h"

namespace nox {

// After a carrier loss the port is closed, and the session says so.
bool callerGone(const Session& s) {
  return hangupSignalled() || s.carrierLost || s.state.exitReason == exitCarrierLost ||
         (lineInUse(s) && s.serial.serialCarrierLost() != 0);
}

Game::Game(Console& c, SerialDriver& s, Clock& k, Random& rnd,
           const std::filesystem::path& doorDirectory)
    : Session(c, s, k),
      random(rnd),
      playerFile(doorDirectory, k,
                 {[this] { return callerGone(*this); },
                  [this](const std::string& line) {
                    if (tellSysop) tellSysop(line);
                  }}) {}

}  // namespace nox
