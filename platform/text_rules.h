#pragma once
// Small text rules shared by every layer: number texts, leading numbers,
// rounding, trimming, capitals, and the one way a caller's name is made safe.
#include <cstdint>
#include <string>
#include <string_view>

namespace nox {

// Plain decimal text: one leading blank for 0 and up, a minus sign below 0.
std::string numberText(long long value);

// The number written at the start of a text: blanks skipped, an optional
// sign, digits with at most one decimal point. No number gives 0.
double leadingNumber(std::string_view text);

// Nearest whole number, halves to the even neighbour.
long long roundHalfEven(double value);

// Clamped into the signed 16-bit range.
int clamp16(long long value);

std::string trimBlanks(std::string_view text);
std::string trimLeadingBlanks(std::string_view text);
// Letters a to z only, as the door has always done it.
std::string upperCase(std::string_view text);

// A caller's name as it may be stored and shown: control bytes (0-31, 127)
// dropped, a double quote turned into an apostrophe, blanks around removed.
std::string makeNameSafe(std::string_view name);

}  // namespace nox
