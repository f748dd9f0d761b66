#pragma once
// The release both programs name in --version; the game's own screens keep
// their version text, which must end with the same number.
#include <string_view>

namespace nox {

inline constexpr std::string_view kReleaseVersion = "3.0";

}  // namespace nox
