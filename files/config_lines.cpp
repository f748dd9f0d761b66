#include "files/config_lines.h"

namespace nox {
namespace {

constexpr bool inFileOrder() {
  for (std::size_t i = 0; i < kConfigLines.size(); ++i) {
    if (lineNumber(kConfigLines[i].line) != static_cast<int>(i) + 1) return false;
  }
  return true;
}
static_assert(inFileOrder(), "kConfigLines must follow the lines of the file");

}  // namespace

PlayLimit playLimitOf(std::string_view line) {
  return line == "U" || line == "u" ? PlayLimit::unlimited : PlayLimit::oncePerDay;
}

}  // namespace nox
