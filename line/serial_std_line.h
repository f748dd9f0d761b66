#pragma once
// The line the door was started on: the caller on a pseudo-terminal, a pair
// of pipes or a socket. A tty is put in raw mode; pipes and sockets are used
// as they are. While open both descriptors are non-blocking. serialClose (or
// destruction) restores the tty settings and descriptor flags exactly as
// found. The descriptors stay owned by the caller of the constructor.
//
// XON and XOFF from the caller are honoured and never delivered when the
// flow-control mode is 1 or 3. The carrier is lost when the line hangs up
// or a hang-up/termination signal is recorded.
#include <termios.h>

#include "line/serial_fd_line.h"

namespace nox {

class StdLineSerial final : public FdLine {
 public:
  StdLineSerial(Clock& clock, int inFd, int outFd) : FdLine(clock), inFd_(inFd), outFd_(outFd) {}
  ~StdLineSerial() override;
  StdLineSerial(const StdLineSerial&) = delete;
  StdLineSerial& operator=(const StdLineSerial&) = delete;

  // Port, irq, framing and speed mean nothing on this line; only port 0
  // (no port) and the flow-control mode count.
  void serialOpen(int port, int irq, int wordLength, int parity, std::int32_t speed,
                  int flowControl) override;
  void serialClose() override;
  // Whether the input was a terminal when the line was opened.
  bool inputIsTerminal() const { return savedCount_ > 0 && saved_[0].isTty; }

 private:
  struct SavedFd {
    int fd = -1;
    int flags = 0;
    bool isTty = false;
    bool setRaw = false;    // attrs to be put back at close
    bool setFlags = false;  // flags to be put back at close
    termios attrs{};
  };

  void sendFlowByte(bool pause) override;
  void discardKernelInput() override;

  int inFd_;
  int outFd_;
  SavedFd saved_[2];
  int savedCount_ = 0;
};

}  // namespace nox
