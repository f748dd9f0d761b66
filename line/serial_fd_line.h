#pragma once
// The part both real line backends share: a 1024-byte receive buffer filled
// from a non-blocking descriptor, flow control by thresholds, output
// collected until serialFlush and then written in as few writes as the
// kernel takes, sending that never blocks forever, and the sticky
// carrier-lost state. Every wait and every time it measures is the Clock's
// it is given, which must outlive it.
//
// Received bytes pass, in this order, the telnet filter (when switched on),
// the XON/XOFF filter, and the Enter/Backspace filter, so the door above
// reads CR for every client's Enter and 8 for its Backspace.
//
// A backend prepares its descriptors (raw mode, O_NONBLOCK) and then calls
// beginLine(); endLine() forgets them again, the backend restores its settings.
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "line/enter_filter.h"
#include "line/serial_driver.h"
#include "line/telnet_filter.h"

namespace nox {

class FdLine : public SerialDriver {
 public:
  static constexpr std::size_t kReceiveCapacity = 1024;
  static constexpr std::size_t kPauseCallerAbove = 768;   // send XOFF beyond this
  static constexpr std::size_t kResumeCallerBelow = 256;  // send XON under this
  // How long the caller may hold XOFF, or the line refuse bytes, before the
  // door stops waiting: a held XOFF is then ignored, a line that takes
  // nothing at all counts as hung up.
  static constexpr std::int64_t kStallLimitMs = 60'000;
  // Collected output beyond this is written at once: the largest screen,
  // even three times wider in UTF-8, stays below it.
  static constexpr std::size_t kCollectLimit = 16 * 1024;
  // How long what a read learnt (the kernel held nothing more) stands: so
  // long, and while the program has not waited since, the door neither reads
  // again nor flushes the kernel's input.
  static constexpr std::int64_t kFreshMs = 2;

  // Collects; the bytes leave at serialFlush, at the collect limit or at close.
  void serialSend(std::string_view text) override;
  void serialFlush() override;
  void serialDrain(int timeoutMs) override;
  int serialCarrierLost() override;
  int serialDataWaiting() override;
  int serialReadByte() override;
  void serialFlushInput() override;
  int waitFd() const override { return open_ ? readFd_ : -1; }

  bool isOpen() const { return open_; }
  // The carrier is looked at (a read, or a look at the modem lines) only
  // once the program has waited since the line was last found there; in
  // between a hang-up shows as a failed write or a hang-up signal.
  //
  // Since serialOpen: bytes read from the caller's descriptor, those the
  // filters took out included (with what the kernel still holds, all the
  // caller has sent), and bytes the kernel took from the door for the
  // caller, flow bytes included.
  std::uint64_t bytesTaken() const { return taken_; }
  std::uint64_t bytesHanded() const { return handed_; }
  // A socket line speaking the telnet data stream: commands are taken out
  // of what arrives and byte 255 is sent as IAC IAC. Kept across serialOpen.
  void setTelnet(bool on) { telnet_ = on; }

 protected:
  explicit FdLine(Clock& clock) : clock_(clock) {}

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
  // Bytes written that the far side has not taken yet; -1 when the kernel
  // cannot tell (a pseudo-terminal).
  virtual int untakenOutput();

  Clock& clock() const { return clock_; }
  int readFd() const { return readFd_; }
  // One non-blocking write to the caller, counted; as ::write returns.
  ssize_t handOver(const char* bytes, std::size_t n);
  int writeFd() const { return writeFd_; }
  void loseCarrier();

 private:
  // When the line last learnt something of the kernel, and how many waits
  // had begun by then.
  struct Learnt {
    std::int64_t atMs = 0;
    std::uint64_t waits = 0;
    bool ever = false;
  };
  Learnt justLearnt() const;
  bool stillTrue(const Learnt& learnt) const;
  bool drainedJustNow() const;

  void pump();
  void lookForHangup();
  void accept(const unsigned char* bytes, std::size_t n);
  void store(std::string_view bytes);
  void probeHangup();
  void waitUntilSendable(bool paused, std::int64_t untilMs);
  bool callerHoldsXoff(std::int64_t now);
  void pauseCallerIfFull();

  Clock& clock_;
  bool open_ = false;
  bool lost_ = false;
  int readFd_ = -1;
  int writeFd_ = -1;
  FlowOptions flow_{false, false};
  std::array<unsigned char, kReceiveCapacity> buffer_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::string out_;
  bool telnet_ = false;
  TelnetFilter telnetIn_;
  EnterFilter enterIn_;
  bool heldByCaller_ = false;
  std::int64_t heldSinceMs_ = 0;
  bool callerPaused_ = false;
  std::uint64_t taken_ = 0;
  std::uint64_t handed_ = 0;
  Learnt drained_;  // the kernel held no more bytes for the door
  Learnt present_;  // the far side was there
};

}  // namespace nox
