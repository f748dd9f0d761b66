#pragma once
// Turns the bytes a terminal sends into the keys the door reads: an ordinary
// key as one byte (Enter 13, Backspace 8), an extended key as byte 0 and the
// PC scan code, typed UTF-8 as its code page 437 byte. F10 becomes a sysop
// event, never a key. Time enters only through push() and expire(), so a lone
// ESC (key 27 once 50 ms pass with nothing after it) is testable.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace nox {

class KeyDecoder {
 public:
  static constexpr std::int64_t kLoneEscapeMs = 50;

  // A byte that arrived at nowMs. An unfinished sequence whose time ran out
  // before nowMs is settled first.
  void push(std::uint8_t byte, std::int64_t nowMs);
  // Settles an unfinished sequence that has waited kLoneEscapeMs: a lone ESC
  // becomes key 27, anything longer is dropped.
  void expire(std::int64_t nowMs);

  // The oldest decoded key; empty when none waits.
  std::string takeKey();
  // True once for every F10 decoded since the last call.
  bool takeSysopEvent();
  // When expire() will have work; -1 while no sequence is unfinished.
  std::int64_t deadlineMs() const;

 private:
  enum class State { ground, escape, csi, ss3, linuxFunction, utf8 };

  void ground(std::uint8_t byte);
  void escape(std::uint8_t byte);
  void sequence(std::uint8_t byte);
  void linuxFunction(std::uint8_t byte);
  void utf8(std::uint8_t byte);
  void startUtf8(std::uint8_t lead);
  void finishSequence(std::uint8_t finalByte);
  void finishTilde(std::string_view number);
  void emitScan(int scanCode);
  void reset() {
    state_ = State::ground;
    utf8_.reset();
  }

  State state_ = State::ground;
  std::int64_t nowMs_ = 0;
  std::int64_t startedMs_ = 0;  // when the unfinished sequence began
  std::string params_;          // parameter bytes of an ESC [ or ESC O sequence
  Utf8Reader utf8_;
  bool lastWasCr_ = false;
  std::deque<std::string> keys_;
  int sysopEvents_ = 0;
};

}  // namespace nox
