#include "base/text_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace nox {

namespace {

bool isBlank(char c) {
  return c == ' ';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string numberText(long long value) {
  std::string digits = std::to_string(value);
  return value < 0 ? digits : " " + digits;
}

double leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  // Collected by hand so that no locale, exponent or hex form can sneak in.
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool seenPoint = false;
  bool seenDigit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (isDigit(c)) {
      seenDigit = true;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
    number += c;
  }
  if (!seenDigit) return 0.0;
  return std::strtod(number.c_str(), nullptr);
}

long long roundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // The default rounding mode sends halves to the even neighbour: adding and
  // taking away 2^52 leaves no bits below the point. From 2^52 on every double
  // is whole. (Not nearbyint: the door would map libm for this one call.)
  constexpr double kWhole = 4503599627370496.0;
  double rounded = value;
  if (value >= 0 && value < kWhole) rounded = (value + kWhole) - kWhole;
  if (value < 0 && value > -kWhole) rounded = (value - kWhole) + kWhole;
  constexpr double lowest = -9223372036854775808.0;  // exactly -2^63
  if (rounded < lowest) return std::numeric_limits<long long>::min();
  if (rounded >= -lowest) return std::numeric_limits<long long>::max();
  return static_cast<long long>(rounded);
}

int clamp16(long long value) {
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<std::int16_t>::min(),
                                                std::numeric_limits<std::int16_t>::max()));
}

std::string trimLeadingBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string trimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string makeNameSafe(std::string_view name) {
  std::string kept;
  for (const char c : name) {
    if (kept.size() == kLongestName) break;
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) continue;
    kept += c == '"' ? '\'' : c;
  }
  if (kept.find_first_not_of(' ') == std::string::npos) return {};
  return kept;
}

}  // namespace nox
