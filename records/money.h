#pragma once
// Scores as the screens and bulletins show them: dollar amounts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nox {

// A score text as a dollar amount: blanks before it dropped, thousands
// commas for up to eight characters, nothing for nine or more (they would
// not fit the columns), a lone dollar sign for an empty text.
std::string formatMoney(std::string_view scoreText);
// A score as formatMoney shows its Number text; none is a lone dollar sign.
std::string formatMoney(std::optional<std::int32_t> score);

}  // namespace nox
