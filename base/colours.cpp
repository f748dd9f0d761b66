#include "base/colours.h"

namespace nox {
namespace ansi {

std::string sgr(std::initializer_list<int> parameters) {
  std::string code = "\x1b[";
  const char* separator = "";
  for (const int p : parameters) {
    code.append(separator).append(std::to_string(p));
    separator = ";";
  }
  return code + "m";
}

std::string cursorRight(int count) {
  return "\x1b[" + std::to_string(count) + "C";
}

}  // namespace ansi

}  // namespace nox
