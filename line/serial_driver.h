#pragma once
// The seven operations the door calls on its line to the caller.
#include <cstdint>
#include <memory>
#include <string_view>

namespace nox {

class Clock;

// How the line holds back output when the caller's side is not ready.
enum FlowControl : int { flowNone = 0, flowXonXoff = 1, flowCts = 2, flowBoth = 3 };

inline bool usesXonXoff(int flowControl) {
  return flowControl == flowXonXoff || flowControl == flowBoth;
}
inline bool usesCts(int flowControl) {
  return flowControl == flowCts || flowControl == flowBoth;
}

class SerialDriver {
 public:
  virtual ~SerialDriver() = default;
  // port 0: no port, nothing sent or received (the door refuses a remote
  // caller on port 0 while the standard line is live, since nothing would
  // reach them). 1 to 4: the standard line the door was started on.
  // Any other value: the I/O base address of a UART device. speed 0 keeps
  // speed and framing. flowControl: a FlowControl.
  // A device that cannot be had throws DoorFailure (68 device unavailable).
  virtual void serialOpen(int port, int irq, int wordLength, int parity, std::int32_t speed,
                          int flowControl) = 0;
  // Every byte in order; drops the rest once the carrier is lost. A line
  // may collect the bytes until serialFlush, so a screen leaves in one write.
  virtual void serialSend(std::string_view text) = 0;
  // Writes out what serialSend collected. The door calls it before it
  // waits for a key and before it ends; serialClose implies it.
  virtual void serialFlush() {}
  // Flushes, then waits until the far side has taken the output, at most
  // timeoutMs; a hang-up ends the wait at once.
  virtual void serialDrain(int timeoutMs) { (void)timeoutMs; }
  // 1 when a port is open and the carrier is gone.
  virtual int serialCarrierLost() = 0;
  // Nonzero when a received byte is buffered; 0 with no port or no carrier.
  virtual int serialDataWaiting() = 0;
  // The oldest buffered byte, 0 when none.
  virtual int serialReadByte() = 0;
  virtual void serialFlushInput() = 0;
  // Hands the line back as it was found; never hangs up.
  virtual void serialClose() = 0;
  // A descriptor that becomes readable when bytes arrive; -1 when none.
  virtual int waitFd() const { return -1; }
  // Where a drop file says the caller may be (DOOR32.SYS); call before
  // serialOpen. Ports 1 to 4 then take the standard line only when it is
  // live (terminals, pipes, a connected socket), else the descriptor handle
  // (-1: none) when it is an open terminal or connected socket, else they
  // throw DoorFailure 68.
  virtual void serialOfferHandle(int handle) { (void)handle; }
  // Whether a socket line carries the telnet stream; call before serialOpen.
  // Terminals, pipes and UART devices never do. Off until told.
  virtual void serialUseTelnet(bool telnet) { (void)telnet; }
  // True when the standard line is live (terminals, pipes, a connected
  // socket): a caller may be there whatever the port says.
  virtual bool standardLineLive() const { return false; }
  // What the open line is: "pseudo-terminal", "pipes", "socket",
  // "UART device", or "none" when no line is open.
  virtual std::string_view lineKindText() const { return "none"; }
};

// The real driver: no port, the standard line (by default descriptors 0 and
// 1), a descriptor the drop file names, or a UART device by address. It
// waits and measures time on clock, which must outlive it.
std::unique_ptr<SerialDriver> makeHostSerialDriver(Clock& clock, int stdInFd = 0, int stdOutFd = 1);

}  // namespace nox
