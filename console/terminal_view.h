#pragma once
// The terminal that shows the local screen, drawn with ncursesw. It lives in
// a module of its own (noxman-console.so), loaded only once a local screen
// is attached, so a door behind a BBS never maps the console library.
//
// The module is built from the same sources as the program and never
// unloaded: what crosses is this class, TextScreen and std::string, all
// allocated through the one C library's malloc.
#include <memory>
#include <string>

#include "console/text_screen.h"

namespace nox {

class TerminalView {
 public:
  virtual ~TerminalView() = default;
  // Brings the terminal up to date with the model: what changed since the
  // last call, everything after a resize, the first time, or when asked.
  virtual void present(const TextScreen& screen, bool whole) = 0;
  // Readable once the terminal was resized; -1 when resizes cannot be seen.
  virtual int resizeFd() const = 0;
  // Hands the terminal back as it was found and leaves the text rows of the
  // last screen on it, readable above the shell's prompt.
  virtual void detach(const TextScreen& screen) = 0;
};

// The module's one entry: the view on the terminal of standard input and
// output, or null with why that terminal cannot show the screen.
using OpenTerminalView = TerminalView* (*)(std::string& problem);
inline constexpr const char* kOpenTerminalViewSymbol = "noxOpenTerminalView";

// Loads the module from beside the program (as built) or from its installed
// place relative to the program, never from a path the environment or the
// working directory could change. Null with the reason when it cannot.
std::unique_ptr<TerminalView> openTerminalView(std::string& problem);

}  // namespace nox
