#pragma once
// The local screen and keyboard the sysop sees. The screen is a TextScreen;
// a real console draws it on the terminal, a headless one keeps the model.
#include <cstdint>
#include <memory>
#include <string>

#include "console/text_screen.h"

namespace nox {

class Clock;

class Console {
 public:
  virtual ~Console() = default;
  virtual TextScreen& screen() = 0;
  // The next key without waiting: one byte for an ordinary key (Enter 13,
  // Backspace 8), byte 0 and the PC scan code for an extended key, empty
  // when none is waiting. F10 never comes here.
  virtual std::string readKey() = 0;
  // True once per F10 press since the last call.
  virtual bool takeSysopEvent() = 0;
  // Brings the visible terminal up to date with the model.
  virtual void present() {}
  // The terminal on standard input and output becomes this console (LOCAL
  // mode, or a caller logged on at the BBS console). Until then it is headless.
  // Empty when attached or when there is no terminal; otherwise why the
  // terminal cannot show the screen, and the console stays headless.
  virtual std::string attachTerminal() { return {}; }
  // No terminal shows the screen: only the model is kept.
  virtual bool headless() const { return true; }
  // A descriptor that becomes readable when keys wait; -1 when none.
  virtual int waitFd() const { return -1; }
  // Milliseconds after which readKey() may have something without new input
  // (a lone ESC); -1 when nothing is pending.
  virtual std::int64_t pendingKeyDelayMs() const { return -1; }
};

// The program's console: headless until attachTerminal(), then drawn with
// ncursesw when standard output is a usable terminal. A lone ESC ripens on
// clock, which must outlive it.
std::unique_ptr<Console> makeHostConsole(Clock& clock);

}  // namespace nox
