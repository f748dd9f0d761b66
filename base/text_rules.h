#pragma once
// Small text rules shared by every layer: number texts, leading numbers,
// rounding, trimming, capitals, and the one way a caller's name is made safe.
#include <cstddef>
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

// The most bytes of a name the door keeps: more than any drop file's name
// field holds, and far less than would ever crowd nox.dat.
inline constexpr std::size_t kLongestName = 40;

// A caller's name as it may be stored and shown: control bytes (0-31, 127)
// dropped, a double quote turned into an apostrophe, cut to kLongestName
// bytes; blanks only are no name. Other blanks around it stay: each drop file
// layout trims its own (a DORINFOx.DEF name without a last name ends in one).
// The load, the lookup and the new row all pass through it, so they agree.
std::string makeNameSafe(std::string_view name);

}  // namespace nox
