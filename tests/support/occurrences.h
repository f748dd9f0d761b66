#pragma once
// Counting a text in what the door sent or printed.
#include <cstddef>
#include <string_view>

namespace nox::testing {

// How often needle stands in haystack, overlaps counted.
inline std::size_t occurrences(std::string_view haystack, std::string_view needle) {
  std::size_t count = 0;
  for (auto at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace nox::testing
