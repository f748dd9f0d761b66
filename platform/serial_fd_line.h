#pragma once
// The part both real line backends share: a 1024-byte receive buffer filled
// from a non-blocking descriptor, flow control by thresholds, sending that
// never blocks forever, and the sticky carrier-lost state.
//
// A backend prepares its descriptors (raw mode, O_NONBLOCK) and then calls
// beginLine(); endLine() forgets them again, the backend restores its settings.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/serial_driver.h"

namespace nox {

class FdLine : public SerialDriver {
 public:
  static constexpr std::size_t kReceiveCapacity = 1024;
  static constexpr std::size_t kPauseCallerAbove = 768;   // send XOFF beyond this
  static constexpr std::size_t kResumeCallerBelow = 256;  // send XON under this
  // How long the caller may hold XOFF, or the line refuse bytes, before the
  // door stops waiting: a held XOFF is then ignored, a line that takes
  // nothing at all counts as hung up.
  static constexpr std::int64_t kDefaultStallLimitMs = 60'000;

  void serialSend(std::string_view text) override;
  int serialCarrierLost() override;
  int serialDataWaiting() override;
  int serialReadByte() override;
  void serialFlushInput() override;
  int waitFd() const override { return open_ ? readFd_ : -1; }

  // Tests shorten the stall limit instead of waiting a minute.
  void setStallLimitMs(std::int64_t ms) { stallLimitMs_ = ms; }
  bool isOpen() const { return open_; }

 protected:
  struct FlowOptions {
    bool filterCallerFlow;  // take XON/XOFF out of the received bytes
    bool pauseCaller;       // send XOFF/XON by the buffer thresholds
  };
  void beginLine(int readFd, int writeFd, FlowOptions flow);
  void endLine();

  // Backend hooks.
  virtual bool carrierPresent() { return true; }
  virtual void sendFlowByte(bool pause) = 0;
  // Called once when sending has made no progress for the stall limit;
  // true when the backend could release held output and sending may retry.
  virtual bool releaseHeldOutput() { return false; }
  // Discards what the kernel still holds after the non-blocking drain.
  virtual void discardKernelInput() {}

  int readFd() const { return readFd_; }
  int writeFd() const { return writeFd_; }
  void loseCarrier();

 private:
  void pump();
  void accept(const unsigned char* bytes, std::size_t n);
  void probeHangup();
  void waitUntilSendable(bool paused, std::int64_t untilMs);
  bool callerHoldsXoff(std::int64_t now);
  void pauseCallerIfFull();

  bool open_ = false;
  bool lost_ = false;
  int readFd_ = -1;
  int writeFd_ = -1;
  FlowOptions flow_{false, false};
  std::array<unsigned char, kReceiveCapacity> buffer_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool heldByCaller_ = false;
  std::int64_t heldSinceMs_ = 0;
  bool callerPaused_ = false;
  std::int64_t stallLimitMs_ = kDefaultStallLimitMs;
  std::int64_t lastPumpMs_ = 0;
};

}  // namespace nox
