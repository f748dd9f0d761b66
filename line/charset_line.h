#pragma once
// The caller's character set, as a layer around the real line. The door
// always speaks code page 437; with UTF-8 on, what goes out is turned into
// UTF-8 and what comes in is turned back, so nothing above the line knows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "line/serial_driver.h"

namespace nox {

enum class Charset { cp437, utf8, detect };

// The word of the command-line option ("cp437", "utf8", "detect"), in any case.
std::optional<Charset> charsetFromWord(std::string_view word);

// Bytes 128 to 255 become their glyph in UTF-8; ASCII and its control codes
// go out as they are, since the door's line ends and escapes are controls.
std::string cp437TextToUtf8(std::string_view text);

// Forwards every operation to the line it wraps; translates while UTF-8 is on.
class CharsetLine final : public SerialDriver {
 public:
  explicit CharsetLine(SerialDriver& line) : line_(line) {}

  void setUtf8(bool on);
  bool utf8() const { return utf8_; }

  void serialOpen(int port, int irq, int wordLength, int parity, std::int32_t speed,
                  int flowControl) override;
  void serialSend(std::string_view text) override;
  void serialFlush() override { line_.serialFlush(); }
  void serialDrain(int timeoutMs) override { line_.serialDrain(timeoutMs); }
  int serialCarrierLost() override { return line_.serialCarrierLost(); }
  int serialDataWaiting() override;
  int serialReadByte() override;
  void serialFlushInput() override;
  void serialClose() override;
  int waitFd() const override { return line_.waitFd(); }
  void serialOfferHandle(int handle) override { line_.serialOfferHandle(handle); }
  void serialUseTelnet(bool telnet) override { line_.serialUseTelnet(telnet); }
  bool standardLineLive() const override { return line_.standardLineLive(); }
  std::string_view lineKindText() const override { return line_.lineKindText(); }

 private:
  SerialDriver& line_;
  bool utf8_ = false;
  Utf8Reader decoder_;
  std::optional<std::uint8_t> next_;  // decoded, not yet read
};

}  // namespace nox
