#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "base/door_failure.h"
#include "line/line_kind.h"
#include "line/serial_driver.h"
#include "line/serial_std_line.h"
#include "line/serial_uart.h"

namespace nox {
namespace {

// Why neither the standard line nor the named descriptor can be the line.
DoorFailure noCallerLine(int handle) {
  const char* operation = "open the caller's line";
  if (handle < 0) {
    return DoorFailure(kDeviceUnavailable, "standard input", operation,
                       "no terminal, pipes or connected socket, and no descriptor named");
  }
  const std::string path = "descriptor " + std::to_string(handle);
  if (::fcntl(handle, F_GETFD) == -1) {
    return DoorFailure(kDeviceUnavailable, path, operation, std::strerror(errno));
  }
  return DoorFailure(kDeviceUnavailable, path, operation,
                     "the standard line is not live and this is no terminal or connected socket");
}

// Picks the backend at serialOpen: none for port 0, the caller's line for
// COM1 to COM4 (a BBS on this host runs the door on the caller's line or
// names a descriptor), the UART device for any other number, its I/O base
// address.
class HostSerial final : public SerialDriver {
 public:
  HostSerial(Clock& clock, int stdIn, int stdOut) : clock_(clock), stdIn_(stdIn), stdOut_(stdOut) {}
  void serialOpen(int port, int irq, int wordLength, int parity, std::int32_t speed,
                  int flowControl) override {
    serialClose();
    if (port == 0) return;
    StdLineSerial* caller = nullptr;
    int callerIn = -1;
    if (port >= 1 && port <= 4) {
      caller = openCallerLine(callerIn);
    } else {
      line_ = std::make_unique<UartSerial>(clock_);
      kind_ = LineKind::uartDevice;
    }
    line_->serialOpen(port, irq, wordLength, parity, speed, flowControl);
    if (caller != nullptr) {
      // Opening looked at the input already: a terminal is known without asking again.
      kind_ = caller->inputIsTerminal() ? LineKind::pseudoTerminal : lineKindOf(callerIn);
      caller->setTelnet(telnet_ && kind_ == LineKind::socket);
    }
  }
  void serialSend(std::string_view text) override {
    if (line_) line_->serialSend(text);
  }
  void serialFlush() override {
    if (line_) line_->serialFlush();
  }
  void serialDrain(int timeoutMs) override {
    if (line_) line_->serialDrain(timeoutMs);
  }
  int serialCarrierLost() override { return line_ ? line_->serialCarrierLost() : 0; }
  int serialDataWaiting() override { return line_ ? line_->serialDataWaiting() : 0; }
  int serialReadByte() override { return line_ ? line_->serialReadByte() : 0; }
  void serialFlushInput() override {
    if (line_) line_->serialFlushInput();
  }
  void serialClose() override {
    line_.reset();
    kind_ = LineKind::none;
  }
  int waitFd() const override { return line_ ? line_->waitFd() : -1; }
  void serialOfferHandle(int handle) override { offer_ = handle; }
  void serialUseTelnet(bool telnet) override { telnet_ = telnet; }
  bool standardLineLive() const override { return isLiveLine(stdIn_, stdOut_); }
  std::string_view lineKindText() const override { return nox::lineKindText(kind_); }

 private:
  // A live standard line always wins: the descriptor a drop file names may
  // then be the BBS's own socket, never to be read. The named descriptor is
  // used as it is and handed back as found; it stays the BBS's to close.
  StdLineSerial* openCallerLine(int& in) {
    in = stdIn_;
    int out = stdOut_;
    if (offer_ && !isLiveLine(in, out)) {
      if (!isCallerHandle(*offer_)) throw noCallerLine(*offer_);
      in = out = *offer_;
    }
    auto line = std::make_unique<StdLineSerial>(clock_, in, out);
    StdLineSerial* caller = line.get();
    line_ = std::move(line);
    return caller;
  }

  Clock& clock_;
  int stdIn_;
  int stdOut_;
  std::unique_ptr<SerialDriver> line_;
  LineKind kind_ = LineKind::none;
  std::optional<int> offer_;
  bool telnet_ = false;
};

}  // namespace

std::unique_ptr<SerialDriver> makeHostSerialDriver(Clock& clock, int stdInFd, int stdOutFd) {
  return std::make_unique<HostSerial>(clock, stdInFd, stdOutFd);
}

}  // namespace nox
