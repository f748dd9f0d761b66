#include "line/serial_uart.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/door_failure.h"
#include "tests/support/fakes.h"

namespace nox {
namespace {

namespace fs = std::filesystem;

// A fake /sys with the ports a board might report, and an empty /dev.
class UartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "nox-uart-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "dev");
    addPort("ttyS0", "0x3f8\n");
    addPort("ttyS1", "0x2F8\n");
    addPort("ttyS2", "0x0\n");  // a port the kernel found no UART at
    addPort("ttyS10", "0x1010\n");
    addPort("ttyUSB0", "0x2e8\n");                         // not a UART name: never chosen
    fs::create_directories(root_ / "sys/class/tty/tty1");  // no port file
  }
  void TearDown() override {
    if (master_ >= 0) ::close(master_);
    fs::remove_all(root_);
  }
  void addPort(const std::string& name, const std::string& text) {
    fs::create_directories(root_ / "sys/class/tty" / name);
    std::ofstream(root_ / "sys/class/tty" / name / "port") << text;
  }
  std::string sys() const { return (root_ / "sys").string(); }
  std::string dev() const { return (root_ / "dev").string(); }
  // Stands a pty slave in for the device at ttyS0; returns its path.
  std::string ptyAsTtyS0() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    ::grantpt(master_);
    ::unlockpt(master_);
    fs::create_symlink(::ptsname(master_), root_ / "dev/ttyS0");
    return ::ptsname(master_);
  }

  fs::path root_;
  int master_ = -1;
  testing::FakeClock clock_;
};

TEST_F(UartTest, FindsTheDeviceHoldingTheBaseAddress) {
  struct Case {
    long base;
    const char* device;
  } cases[] = {{0x3F8, "ttyS0"}, {0x2F8, "ttyS1"}, {0x1010, "ttyS10"}};
  for (const Case& c : cases) {
    EXPECT_EQ(findUartDevice(c.base, sys(), dev()), dev() + "/" + c.device) << c.base;
  }
}

TEST_F(UartTest, AnAddressNoDeviceHoldsIsError68) {
  for (long base : {0x2E8L, 0x3E8L, 0L, -1L}) {
    try {
      findUartDevice(base, sys(), dev());
      ADD_FAILURE() << "found a device for " << base;
    } catch (const DoorFailure& f) {
      EXPECT_EQ(f.errorNumber, 68) << base;
      EXPECT_EQ(f.path, sys() + "/class/tty") << base;
      EXPECT_EQ(f.operation,
                "find the serial device at I/O address " + std::to_string(base) + " among")
          << base;
      EXPECT_FALSE(f.systemText.empty()) << base;
    }
  }
  try {
    findUartDevice(0x3F8, (root_ / "nowhere").string(), dev());
    ADD_FAILURE() << "a missing sysfs found a device";
  } catch (const DoorFailure& f) {
    EXPECT_EQ(f.errorNumber, 68);
  }
}

TEST_F(UartTest, ADeviceThatCannotBeOpenedIsError68) {
  UartSerial uart(clock_, sys(), dev());  // dev/ttyS0 does not exist
  try {
    uart.serialOpen(0x3F8, 4, 0, 0, 0, 3);
    ADD_FAILURE() << "opened a missing device";
  } catch (const DoorFailure& f) {
    EXPECT_EQ(f.errorNumber, 68);
    EXPECT_EQ(f.path, dev() + "/ttyS0");
    EXPECT_EQ(f.operation, "open the serial device");
    EXPECT_EQ(f.systemText, "No such file or directory");
  }
  EXPECT_EQ(uart.waitFd(), -1);
  uart.serialClose();
}

TEST_F(UartTest, SettingsWhileOpenAndRestoredWithoutHangUpOnClose) {
  const std::string slavePath = ptyAsTtyS0();
  const int watch = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(watch, 0);
  termios found{};
  ASSERT_EQ(::tcgetattr(watch, &found), 0);
  found.c_cflag |= CLOCAL | HUPCL;
  found.c_lflag |= ECHO | ICANON;
  ASSERT_EQ(::tcsetattr(watch, TCSANOW, &found), 0);
  ASSERT_EQ(::tcgetattr(watch, &found), 0);
  {
    UartSerial uart(clock_, sys(), dev());
    uart.serialOpen(0x3F8, 4, 0, 0, 0, 3);
    termios now{};
    ASSERT_EQ(::tcgetattr(watch, &now), 0);
    EXPECT_EQ(now.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(now.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(now.c_cflag & (CLOCAL | HUPCL), 0u);
    EXPECT_EQ(now.c_cflag & CRTSCTS, static_cast<tcflag_t>(CRTSCTS));
    EXPECT_EQ(::cfgetospeed(&now), ::cfgetospeed(&found)) << "speed 0 keeps the speed";

    uart.serialSend("OUT\r\n");
    uart.serialFlush();
    char buf[16] = {};
    pollfd p{master_, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(::read(master_, buf, sizeof buf))),
              "OUT\r\n");
    ASSERT_EQ(::write(master_, "in", 2), 2);
    while (uart.serialDataWaiting() < 2) {
      if (!testing::waitReadable(clock_, uart.waitFd(), 10'000)) break;
    }
    ASSERT_EQ(uart.serialDataWaiting(), 2) << "what the caller typed never arrived";
    EXPECT_EQ(uart.serialReadByte(), 'i');
    EXPECT_EQ(uart.serialReadByte(), 'n');
    EXPECT_EQ(uart.serialCarrierLost(), 0) << "a port without modem lines counts as connected";
    uart.serialClose();
    ASSERT_EQ(::tcgetattr(watch, &now), 0);
    termios expected = found;
    expected.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    EXPECT_EQ(now.c_iflag, expected.c_iflag);
    EXPECT_EQ(now.c_oflag, expected.c_oflag);
    EXPECT_EQ(now.c_cflag, expected.c_cflag);
    EXPECT_EQ(now.c_lflag, expected.c_lflag);
  }
  ::close(watch);
}

TEST(UartSettings, SpeedAndFramingAreSetOnlyWhenASpeedIsGiven) {
  termios found{};
  found.c_cflag = CS7 | PARENB | CLOCAL | HUPCL;
  ::cfsetospeed(&found, B38400);
  ::cfsetispeed(&found, B38400);
  struct Case {
    int wordLength, parity;
    std::int32_t speed;
    speed_t code;
    tcflag_t size, parityBits;
  } cases[] = {
      {0, 0, 0, B38400, CS7, PARENB},  // speed 0: as the BBS left it
      {8, 0, 9600, B9600, CS8, 0},
      {7, 2, 2400, B2400, CS7, PARENB},
      {7, 1, 19200, B19200, CS7, PARENB | PARODD},
      {0, 0, 57600, B57600, CS8, 0},
      {8, 0, 12345, B38400, CS7, PARENB},  // no such speed: left alone
  };
  for (const Case& c : cases) {
    const termios t = uartSettings(found, c.wordLength, c.parity, c.speed, 0);
    EXPECT_EQ(::cfgetospeed(&t), c.code) << c.speed;
    EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.speed;
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD), c.parityBits) << c.speed;
    EXPECT_EQ(t.c_cflag & (CLOCAL | HUPCL), 0u) << c.speed;
  }
}

TEST(UartSettings, FlowControlModes) {
  struct Case {
    int mode;
    tcflag_t iflags, cflags;
  } cases[] = {{0, 0, 0}, {1, IXON | IXOFF, 0}, {2, 0, CRTSCTS}, {3, IXON | IXOFF, CRTSCTS}};
  termios found{};
  found.c_iflag = IXANY | IXON;
  found.c_cflag = CS8 | CRTSCTS;
  for (const Case& c : cases) {
    const termios t = uartSettings(found, 0, 0, 0, c.mode);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), c.iflags) << c.mode;
    EXPECT_EQ(t.c_cflag & CRTSCTS, c.cflags) << c.mode;
  }
}

TEST_F(UartTest, ASpeedIsSetOnTheDevice) {
  ptyAsTtyS0();
  UartSerial uart(clock_, sys(), dev());
  uart.serialOpen(0x3F8, 4, 8, 0, 9600, 0);
  termios now{};
  ASSERT_EQ(::tcgetattr(uart.waitFd(), &now), 0);
  EXPECT_EQ(::cfgetospeed(&now), static_cast<speed_t>(B9600));
}

// Output the kernel holds (a caller's XOFF it obeyed) is released once the
// line has taken nothing for the stall limit, and sending goes on.
TEST_F(UartTest, HeldOutputIsReleasedAfterTheStallLimit) {
  const int watch = ::open(ptyAsTtyS0().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(watch, 0);
  UartSerial uart(clock_, sys(), dev());
  uart.serialOpen(0x3F8, 4, 0, 0, 0, 1);
  ASSERT_EQ(::tcflow(watch, TCOOFF), 0);
  const std::int64_t start = clock_.nowMs;
  uart.serialSend("late");
  uart.serialFlush();
  EXPECT_GE(clock_.nowMs - start, FdLine::kStallLimitMs);
  EXPECT_LT(clock_.nowMs - start, 2 * FdLine::kStallLimitMs) << "released once, then sent";
  EXPECT_EQ(uart.serialCarrierLost(), 0);
  char buf[8] = {};
  pollfd p{master_, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 10'000), 1);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(::read(master_, buf, sizeof buf))), "late");
  uart.serialClose();
  ::close(watch);
}

}  // namespace
}  // namespace nox
