#include "line/serial_uart.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "base/door_failure.h"
#include "files/text_file.h"

namespace nox {
namespace {

struct SpeedCode {
  std::int32_t bps;
  speed_t code;
};

constexpr SpeedCode kSpeeds[] = {
    {300, B300},     {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},   {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
};

constexpr tcflag_t kWordSizes[] = {CS5, CS6, CS7, CS8};

// The port file holds the address as "0x3F8"; an unreadable one matches nothing.
long portFileAddress(const std::filesystem::path& file) {
  try {
    const std::string text = readBytes(file.string(), 32);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    return end == text.c_str() ? -1 : value;
  } catch (const DoorFailure&) {
    return -1;
  }
}

void applyFraming(termios& t, int wordLength, int parity, std::int32_t speed) {
  for (const SpeedCode& s : kSpeeds) {
    if (s.bps != speed) continue;
    ::cfsetispeed(&t, s.code);
    ::cfsetospeed(&t, s.code);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= wordLength >= 5 && wordLength <= 8 ? kWordSizes[wordLength - 5] : CS8;
    if (parity == 1) t.c_cflag |= PARENB | PARODD;
    if (parity == 2) t.c_cflag |= PARENB;
    return;
  }
}

// Whatever the host says, a device the door cannot have is unavailable.
DoorFailure deviceFailure(int err, const std::string& path, const char* operation) {
  DoorFailure failure = systemFailure(err, path, operation);
  failure.errorNumber = kDeviceUnavailable;
  return failure;
}

}  // namespace

termios uartSettings(const termios& found, int wordLength, int parity, std::int32_t speed,
                     int flowControl) {
  termios t = found;
  ::cfmakeraw(&t);  // also forces 8 bits, no parity: put the BBS's framing back
  constexpr tcflag_t kFraming = CSIZE | PARENB | PARODD | CSTOPB;
  t.c_cflag = (t.c_cflag & ~kFraming) | (found.c_cflag & kFraming);
  if (speed != 0) applyFraming(t, wordLength, parity, speed);
  const bool xonXoff = usesXonXoff(flowControl);
  const bool cts = usesCts(flowControl);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  if (xonXoff) t.c_iflag |= IXON | IXOFF;
  t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CLOCAL | HUPCL);
  if (cts) t.c_cflag |= CRTSCTS;
  t.c_cflag |= CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

std::string findUartDevice(long base, const std::string& sysRoot, const std::string& devDir) {
  const std::filesystem::path ttys = std::filesystem::path(sysRoot) / "class" / "tty";
  const std::string finding =
      "find the serial device at I/O address " + std::to_string(base) + " among";
  // The kernel lists ports it found no UART at with address 0.
  if (base <= 0) {
    throw DoorFailure(kDeviceUnavailable, ttys.string(), finding, "no UART has that address");
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ttys, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ttyS", 0) != 0) continue;
    if (portFileAddress(entry.path() / "port") == base) return devDir + "/" + name;
  }
  throw DoorFailure(kDeviceUnavailable, ttys.string(), finding,
                    ec ? ec.message() : "no ttyS device there has that address");
}

UartSerial::~UartSerial() {
  serialClose();
}

void UartSerial::serialOpen(int port, int, int wordLength, int parity, std::int32_t speed,
                            int flowControl) {
  serialClose();
  if (port == 0) return;
  path_ = findUartDevice(port, sysRoot_, devDir_);
  const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw deviceFailure(errno, path_, "open the serial device");
  if (::tcgetattr(fd, &found_) != 0) {
    const int err = errno;
    ::close(fd);
    throw deviceFailure(err, path_, "read the settings of the serial device");
  }
  const termios wanted = uartSettings(found_, wordLength, parity, speed, flowControl);
  ::tcsetattr(fd, TCSANOW, &wanted);
  // A port without modem-status lines (a virtual one) is taken as connected.
  hasModemLines_ = ::ioctl(fd, TIOCMGET, &foundModemLines_) == 0;
  if (hasModemLines_) {
    int raise = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &raise);
  }
  fd_ = fd;
  const bool xonXoff = usesXonXoff(flowControl);
  // The kernel takes XON/XOFF out of the input; the door only paces the caller.
  beginLine(fd, fd, {false, xonXoff});
}

void UartSerial::restoreSettings(int fd) {
  termios back = found_;
  back.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  ::tcsetattr(fd, TCSANOW, &back);
  if (hasModemLines_ && !(foundModemLines_ & TIOCM_RTS)) {
    int lower = TIOCM_RTS;  // DTR stays up: dropping it would hang up
    ::ioctl(fd, TIOCMBIC, &lower);
  }
}

void UartSerial::serialClose() {
  if (fd_ < 0) return;
  endLine();
  // A carrier drop hangs up the open descriptor; its settings can then only
  // be put back through a fresh one.
  termios probe{};
  if (::tcgetattr(fd_, &probe) == 0) {
    restoreSettings(fd_);
  } else {
    const int again = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (again >= 0) {
      restoreSettings(again);
      ::close(again);
    }
  }
  ::close(fd_);
  fd_ = -1;
}

bool UartSerial::carrierPresent() {
  if (!hasModemLines_) return true;
  int lines = 0;
  return ::ioctl(fd_, TIOCMGET, &lines) == 0 && (lines & TIOCM_CAR) != 0;
}

void UartSerial::sendFlowByte(bool pause) {
  ::tcflow(fd_, pause ? TCIOFF : TCION);
}

bool UartSerial::releaseHeldOutput() {
  return ::tcflow(fd_, TCOON) == 0;
}

void UartSerial::discardKernelInput() {
  ::tcflush(fd_, TCIFLUSH);
}

}  // namespace nox
