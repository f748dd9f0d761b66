#pragma once
// Column filling shared by the score board and the bulletins. A text longer
// than its column is cut to it, so a long name never pushes the amounts and
// dates of its row out of line.
#include <string>
#include <string_view>

namespace nox {

inline std::string leftInColumn(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

inline std::string rightInColumn(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ').append(text);
}

}  // namespace nox
