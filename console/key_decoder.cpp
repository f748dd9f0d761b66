#include "console/key_decoder.h"

#include <array>
#include <string_view>

#include "base/cp437.h"

namespace nox {

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr int kF10Scan = 68;

struct FinalKey {
  char finalByte;
  int scan;
};

// ESC [ x and ESC O x, unmodified.
constexpr std::array<FinalKey, 10> kFinalKeys = {{
    {'A', 72},  // Up
    {'B', 80},  // Down
    {'C', 77},  // Right
    {'D', 75},  // Left
    {'H', 71},  // Home
    {'F', 79},  // End
    {'P', 59},  // F1
    {'Q', 60},  // F2
    {'R', 61},  // F3
    {'S', 62},  // F4
}};

struct TildeKey {
  std::string_view number;
  int scan;
};

// ESC [ n ~ in the xterm, vt220 and Linux console numbering.
constexpr std::array<TildeKey, 20> kTildeKeys = {{
    {"1", 71},  {"2", 82},  {"3", 83},  {"4", 79},        {"5", 73},   {"6", 81},   {"7", 71},
    {"8", 79},  {"11", 59}, {"12", 60}, {"13", 61},       {"14", 62},  {"15", 63},  {"17", 64},
    {"18", 65}, {"19", 66}, {"20", 67}, {"21", kF10Scan}, {"23", 133}, {"24", 134},
}};

constexpr std::size_t kMaxParams = 16;

bool isPrintable(std::uint8_t b) {
  return b >= 0x20 && b <= 0x7E;
}
bool isFinal(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool isParam(std::uint8_t b) {
  return b >= 0x20 && b <= 0x3F;
}

// The key number of a sequence's parameters, or empty when they carry a
// modifier (Shift, Ctrl, Alt) or a private marker: such keys are not the PC's.
bool plainParams(std::string_view params, std::string_view& number) {
  const std::size_t semi = params.find(';');
  number = params.substr(0, semi);
  if (semi != std::string_view::npos && params.substr(semi + 1) != "1") return false;
  return number.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

void KeyDecoder::push(std::uint8_t byte, std::int64_t nowMs) {
  expire(nowMs);
  nowMs_ = nowMs;
  switch (state_) {
    case State::ground:
      ground(byte);
      break;
    case State::escape:
      escape(byte);
      break;
    case State::csi:
    case State::ss3:
      sequence(byte);
      break;
    case State::linuxFunction:
      linuxFunction(byte);
      break;
    case State::utf8:
      utf8(byte);
      break;
  }
}

void KeyDecoder::expire(std::int64_t nowMs) {
  if (state_ == State::ground || nowMs - startedMs_ < kLoneEscapeMs) return;
  if (state_ == State::escape) keys_.emplace_back(1, static_cast<char>(kEsc));
  reset();
}

std::string KeyDecoder::takeKey() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

bool KeyDecoder::takeSysopEvent() {
  if (sysopEvents_ == 0) return false;
  --sysopEvents_;
  return true;
}

std::int64_t KeyDecoder::deadlineMs() const {
  return state_ == State::ground ? -1 : startedMs_ + kLoneEscapeMs;
}

void KeyDecoder::ground(std::uint8_t byte) {
  const bool afterCr = lastWasCr_;
  lastWasCr_ = byte == '\r';
  if (byte == kEsc) {
    state_ = State::escape;
    startedMs_ = nowMs_;
  } else if (byte == '\r' || (byte == '\n' && !afterCr)) {
    keys_.emplace_back(1, '\r');
  } else if (byte == 8 || byte == 127) {
    keys_.emplace_back(1, '\b');
  } else if (byte >= 0x80) {
    startUtf8(byte);
  } else if (byte != 0 && byte != '\n') {
    // A lone byte 0 would read as the start of an extended key.
    keys_.emplace_back(1, static_cast<char>(byte));
  }
}

void KeyDecoder::escape(std::uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    state_ = byte == '[' ? State::csi : State::ss3;
    params_.clear();
  } else if (byte == kEsc) {
    keys_.emplace_back(1, static_cast<char>(kEsc));
    startedMs_ = nowMs_;
  } else if (isPrintable(byte)) {
    reset();  // Alt with a key: no PC key of the door's
  } else {
    keys_.emplace_back(1, static_cast<char>(kEsc));
    reset();
    ground(byte);
  }
}

void KeyDecoder::sequence(std::uint8_t byte) {
  if (state_ == State::csi && params_.empty() && byte == '[') {
    state_ = State::linuxFunction;
  } else if (isParam(byte)) {
    if (params_.size() < kMaxParams)
      params_ += static_cast<char>(byte);
    else
      params_ = "?";  // too long to be a key: swallowed at its final byte
  } else if (isFinal(byte)) {
    finishSequence(byte);
    reset();
  } else {
    // A control byte cuts the sequence short; it counts on its own.
    reset();
    ground(byte);
  }
}

void KeyDecoder::linuxFunction(std::uint8_t byte) {
  // ESC [ [ A to E: F1 to F5 of the Linux console.
  if (byte >= 'A' && byte <= 'E') emitScan(59 + (byte - 'A'));
  reset();
  if (!isFinal(byte)) ground(byte);
}

void KeyDecoder::finishSequence(std::uint8_t finalByte) {
  std::string_view number;
  if (!plainParams(params_, number)) return;
  if (finalByte == '~') {
    if (state_ == State::csi) finishTilde(number);
    return;
  }
  if (!number.empty() && number != "1") return;
  for (const FinalKey& k : kFinalKeys) {
    if (k.finalByte == static_cast<char>(finalByte)) emitScan(k.scan);
  }
}

void KeyDecoder::finishTilde(std::string_view number) {
  for (const TildeKey& k : kTildeKeys) {
    if (k.number == number) emitScan(k.scan);
  }
}

void KeyDecoder::emitScan(int scanCode) {
  if (scanCode == kF10Scan) {
    ++sysopEvents_;
    return;
  }
  keys_.push_back(std::string{'\0', static_cast<char>(scanCode)});
}

void KeyDecoder::startUtf8(std::uint8_t lead) {
  utf8_.push(lead);
  if (!utf8_.pending()) return;  // a stray continuation byte or no lead byte at all
  state_ = State::utf8;
  startedMs_ = nowMs_;
}

void KeyDecoder::utf8(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    reset();
    ground(byte);
    return;
  }
  const std::optional<char32_t> codePoint = utf8_.push(byte);
  if (utf8_.pending()) return;
  reset();
  if (!codePoint) return;
  if (const auto b = unicodeToCp437(*codePoint)) keys_.emplace_back(1, static_cast<char>(*b));
}

}  // namespace nox
