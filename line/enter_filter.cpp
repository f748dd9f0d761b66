#include "line/enter_filter.h"

namespace nox {

void EnterFilter::push(std::string_view in, std::string& out) {
  for (char c : in) {
    const bool tail = afterCr_ && (c == '\n' || c == '\0');
    afterCr_ = c == '\r';
    if (tail) continue;
    if (c == '\n') {
      out += '\r';
    } else if (c == '\x7f') {
      out += '\b';
    } else {
      out += c;
    }
  }
}

}  // namespace nox
