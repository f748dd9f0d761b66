#pragma once
// A real serial device, found by its UART I/O base address. The device is
// opened without becoming the controlling tty, set raw with the asked
// flow control (kernel XON/XOFF, CTS), modem-status lines honoured, DTR and
// RTS raised; the carrier is DCD. serialClose restores every setting it
// changed, with HUPCL cleared so that closing never hangs up the call.
#include <termios.h>

#include <string>

#include "line/serial_fd_line.h"

namespace nox {

// The /dev/ttySn whose <sysRoot>/class/tty/ttySn/port holds base, as
// <devDir>/ttySn. None: DoorFailure{kDeviceUnavailable}.
std::string findUartDevice(long base, const std::string& sysRoot = "/sys",
                           const std::string& devDir = "/dev");

// The settings the device gets, from those found: raw, no CLOCAL or HUPCL,
// kernel XON/XOFF for flow mode 1 or 3, CRTSCTS for 2 or 3; speed 0 keeps
// speed and framing.
termios uartSettings(const termios& found, int wordLength, int parity, std::int32_t speed,
                     int flowControl);

class UartSerial final : public FdLine {
 public:
  explicit UartSerial(Clock& clock, std::string sysRoot = "/sys", std::string devDir = "/dev")
      : FdLine(clock), sysRoot_(std::move(sysRoot)), devDir_(std::move(devDir)) {}
  ~UartSerial() override;
  UartSerial(const UartSerial&) = delete;
  UartSerial& operator=(const UartSerial&) = delete;

  // port is the I/O base address; irq means nothing to the kernel driver.
  // Parity: 0 none, 1 odd, 2 even. A speed the host cannot set keeps the
  // current one. Throws DoorFailure{kDeviceUnavailable} when the device cannot be had.
  void serialOpen(int port, int irq, int wordLength, int parity, std::int32_t speed,
                  int flowControl) override;
  void serialClose() override;

 private:
  bool carrierPresent() override;
  void sendFlowByte(bool pause) override;
  bool releaseHeldOutput() override;
  void discardKernelInput() override;
  void restoreSettings(int fd);

  std::string sysRoot_;
  std::string devDir_;
  std::string path_;
  int fd_ = -1;
  termios found_{};
  int foundModemLines_ = 0;
  bool hasModemLines_ = false;
};

}  // namespace nox
