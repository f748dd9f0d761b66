#include "records/money.h"

#include "base/text_rules.h"

namespace nox {
namespace {

// Thousands commas for up to eight characters; longer texts do not fit the
// columns and show as nothing.
std::string grouped(std::string_view digits) {
  const std::size_t n = digits.size();
  std::string out;
  if (n <= 3) {
    out = digits;
  } else if (n <= 6) {
    out.append(digits.substr(0, n - 3)).append(",").append(digits.substr(n - 3));
  } else {
    out.append(digits.substr(0, n - 6)).append(",");
    out.append(digits.substr(n - 6, 3)).append(",").append(digits.substr(n - 3));
  }
  return out;
}

}  // namespace

// The sign stands before the dollar sign and is not grouped as a digit. The
// length limit still counts it, so a negative amount is never wider than the
// widest positive one and every column keeps its width.
std::string formatMoney(std::string_view scoreText) {
  const std::string text = trimLeadingBlanks(scoreText);
  if (text.size() >= 9) return {};
  if (!text.empty() && text.front() == '-')
    return std::string("-$").append(grouped(std::string_view(text).substr(1)));
  return std::string("$").append(grouped(text));
}

std::string formatMoney(std::optional<std::int32_t> score) {
  return formatMoney(score ? numberText(*score) : std::string());
}

}  // namespace nox
