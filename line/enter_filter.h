#pragma once
// Enter and Backspace as today's clients send them, made what the door
// reads: CR LF, CR NUL and a lone LF become one CR; DEL (127) becomes
// backspace (8). A CR at the end of one push still swallows the LF or NUL
// that starts the next. Pure, so every caller line shares it.
#include <string>
#include <string_view>

namespace nox {

class EnterFilter {
 public:
  // Appends the normalised bytes of in to out.
  void push(std::string_view in, std::string& out);

 private:
  bool afterCr_ = false;
};

}  // namespace nox
