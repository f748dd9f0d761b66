#include <unistd.h>

#include "platform/serial_driver.h"
#include "platform/serial_std_line.h"
#include "platform/serial_uart.h"

namespace nox {
namespace {

// Picks the backend at serialOpen: none for port 0, the standard line for
// COM1 to COM4 (a BBS on this host runs the door on the caller's line), the
// UART device for any other number, its I/O base address.
class HostSerial final : public SerialDriver {
 public:
  void serialOpen(int port, int irq, int wordLength, int parity, std::int32_t speed,
                  int flowControl) override {
    serialClose();
    if (port == 0) return;
    if (port >= 1 && port <= 4) {
      line_ = std::make_unique<StdLineSerial>(STDIN_FILENO, STDOUT_FILENO);
    } else {
      line_ = std::make_unique<UartSerial>();
    }
    line_->serialOpen(port, irq, wordLength, parity, speed, flowControl);
  }
  void serialSend(std::string_view text) override {
    if (line_) line_->serialSend(text);
  }
  int serialCarrierLost() override { return line_ ? line_->serialCarrierLost() : 0; }
  int serialDataWaiting() override { return line_ ? line_->serialDataWaiting() : 0; }
  int serialReadByte() override { return line_ ? line_->serialReadByte() : 0; }
  void serialFlushInput() override {
    if (line_) line_->serialFlushInput();
  }
  void serialClose() override { line_.reset(); }
  int waitFd() const override { return line_ ? line_->waitFd() : -1; }

 private:
  std::unique_ptr<SerialDriver> line_;
};

}  // namespace

std::unique_ptr<SerialDriver> makeHostSerialDriver() {
  return std::make_unique<HostSerial>();
}

}  // namespace nox
