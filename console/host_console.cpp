// The program's console: the screen model, drawn with ncursesw once the
// terminal on standard input and output is attached. Keys are read as raw
// bytes from fd 0 and decoded here, so curses never blocks or translates.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>

#include "base/clock.h"
#include "base/cp437.h"
#include "base/utf8.h"
#include "console/console.h"
#include "console/held_terminal.h"
#include "console/key_decoder.h"

namespace nox {

namespace {

// Why the terminal cannot show the screen (known to terminfo, not
// hard-copy, with cursor addressing); empty when it can. Checked before
// newterm, which may exit on failure.
std::string terminalProblem() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set, so the terminal type is unknown";
  const std::string named = std::string("TERM=") + term;
  int err = 0;
  if (setupterm(term, STDOUT_FILENO, &err) != OK)
    return named + " is not a terminal type known here";
  const char* cup = tigetstr(const_cast<char*>("cup"));
  const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  const bool hardCopy = tigetflag(const_cast<char*>("hc")) > 0;
  del_curterm(cur_term);
  if (!addressable || hardCopy) return named + " cannot move the cursor";
  return {};
}

enum class ColourMode { mono, eight, sixteen };

constexpr std::uint8_t kCtrlL = 12;

class HostConsole final : public Console {
 public:
  explicit HostConsole(Clock& clock) : clock_(clock) {}
  ~HostConsole() override { detach(); }

  TextScreen& screen() override { return screen_; }
  std::string readKey() override;
  bool takeSysopEvent() override;
  void present() override;
  std::string attachTerminal() override;
  bool headless() const override { return !attached_; }
  // One descriptor for the keys and the resize signal.
  int waitFd() const override { return attached_ && !inputClosed_ ? waitFd_ : -1; }
  std::int64_t pendingKeyDelayMs() const override;

 private:
  void pumpInput();
  void setUpColours();
  bool followTerminalSize();
  bool fits() const { return LINES >= kScreenRows && COLS >= kScreenCols; }
  void drawTooSmall();
  void drawScreen(bool whole);
  void drawCell(int row, int col);
  void placeCursor();
  std::string lastScreenText() const;
  void detach();

  Clock& clock_;
  TextScreen screen_;
  KeyDecoder decoder_;
  SCREEN* term_ = nullptr;
  bool attached_ = false;
  bool inputClosed_ = false;
  bool utf8_ = true;
  ColourMode colours_ = ColourMode::mono;
  short pairBase_ = 1;
  std::uint64_t drawnVersion_ = 0;
  bool drawnOnce_ = false;
  bool redrawWhole_ = false;  // Ctrl-L or a resize: draw everything afresh
  int cursorShown_ = -1;
  int top_ = 0;  // where row 1 and column 1 sit on the terminal, centred
  int left_ = 0;
  int waitFd_ = -1;
  std::string clearFirst_;  // clears the game off a terminal without an alternate screen
};

std::string HostConsole::readKey() {
  pumpInput();
  return decoder_.takeKey();
}

bool HostConsole::takeSysopEvent() {
  pumpInput();
  return decoder_.takeSysopEvent();
}

std::int64_t HostConsole::pendingKeyDelayMs() const {
  const std::int64_t deadline = decoder_.deadlineMs();
  if (deadline < 0) return -1;
  return std::max<std::int64_t>(0, deadline - clock_.monotonicMs());
}

void HostConsole::pumpInput() {
  if (!attached_ || inputClosed_) return;
  const std::int64_t now = clock_.monotonicMs();
  unsigned char buf[256];
  // Bounded, so a flood of input cannot hold the door here.
  for (int rounds = 0; rounds < 16; ++rounds) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;  // a look, never a wait
    if ((p.revents & POLLIN) == 0) {
      // Hung up with nothing left to read: stop waking the door for it.
      inputClosed_ = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
      break;
    }
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {
      inputClosed_ = true;
      break;
    }
    for (ssize_t i = 0; i < n; ++i) {
      // Ctrl-L is the sysop's, as in every full-screen program: draw it all again.
      if (buf[i] == kCtrlL) {
        redrawWhole_ = true;
      } else {
        decoder_.push(buf[i], now);
      }
    }
    if (static_cast<std::size_t>(n) < sizeof buf) break;
  }
  decoder_.expire(now);
}

// PC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown,
// light grey) in curses order.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

// Without a UTF-8 locale the PC glyphs cannot be shown; these stand in.
wchar_t asciiGlyph(std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) return byte;
  if ((byte >= 0xB0 && byte <= 0xB2) || (byte >= 0xDB && byte <= 0xDF)) return L'#';
  if (byte == 0xB3 || byte == 0xBA) return L'|';
  if (byte == 0xC4 || byte == 0xCD) return L'-';
  if (byte > 0xB3 && byte < 0xDB) return L'+';
  return byte == 0 || byte == 0xFF ? L' ' : L'.';
}

void HostConsole::setUpColours() {
  colours_ = ColourMode::mono;
  if (!has_colors() || start_color() == ERR) return;
  const bool sixteen = COLORS >= 16 && COLOR_PAIRS >= 128;
  const int width = sixteen ? 16 : 8;
  const int needed = width * 8;
  if (!sixteen && (COLORS < 8 || COLOR_PAIRS < needed)) return;
  colours_ = sixteen ? ColourMode::sixteen : ColourMode::eight;
  // With pairs to spare every colour is set explicitly; otherwise light grey
  // on black takes pair 0, the terminal's own colours.
  pairBase_ = COLOR_PAIRS > needed ? 1 : 0;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < width; ++fg) {
      const int pair = bg * width + (fg ^ 7) + pairBase_;
      if (pair == 0) continue;
      const int bright = fg >= 8 ? 8 : 0;
      init_pair(static_cast<short>(pair), static_cast<short>(kCursesColour[fg & 7] + bright),
                kCursesColour[bg]);
    }
  }
}

void HostConsole::drawCell(int row, int col) {
  const Cell& cell = screen_.cell(row, col);
  const int fg = cell.attr & 0x0F;
  const int bg = (cell.attr >> 4) & 0x07;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  if (colours_ == ColourMode::mono) {
    if (fg >= 8) attrs |= A_BOLD;
    if (bg != 0) attrs |= A_REVERSE;
  } else {
    const int width = colours_ == ColourMode::sixteen ? 16 : 8;
    const int shown = colours_ == ColourMode::sixteen ? fg : fg & 7;
    if (colours_ == ColourMode::eight && fg >= 8) attrs |= A_BOLD;
    pair = static_cast<short>(bg * width + (shown ^ 7) + pairBase_);
  }
  const wchar_t glyph[2] = {
      utf8_ ? static_cast<wchar_t>(cp437ToUnicode(cell.ch)) : asciiGlyph(cell.ch), L'\0'};
  cchar_t cc{};
  setcchar(&cc, glyph, attrs, pair, nullptr);
  mvwadd_wch(stdscr, top_ + row - 1, left_ + col - 1, &cc);
}

// Keeps curses' idea of the size in step; curses itself only notices a
// resize inside getch, which the door never calls.
bool HostConsole::followTerminalSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  if (ws.ws_row == LINES && ws.ws_col == COLS) return false;
  resizeterm(ws.ws_row, ws.ws_col);
  return true;
}

void HostConsole::placeCursor() {
  const int visible = screen_.cursorVisible() ? 1 : 0;
  wmove(stdscr, top_ + screen_.cursorRow() - 1, left_ + screen_.cursorCol() - 1);
  if (visible != cursorShown_) {
    curs_set(visible);
    cursorShown_ = visible;
  }
}

// Says what size is needed and what the terminal has, in lines short enough
// for any width; the screen comes back once the terminal is large enough.
void HostConsole::drawTooSmall() {
  werase(stdscr);
  const std::string message[] = {
      "NOXMAN needs a terminal",
      "of 80 columns x 25 rows;",
      "this one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
      "Make it larger to play.",
  };
  int row = std::max(0, (LINES - 4) / 2);
  for (const std::string& line : message) {
    const int col = std::max(0, (COLS - static_cast<int>(line.size())) / 2);
    mvwaddnstr(stdscr, row++, col, line.c_str(), COLS - col);
  }
  if (cursorShown_ != 0) curs_set(0);
  cursorShown_ = 0;
}

void HostConsole::drawScreen(bool whole) {
  if (whole) {
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  top_ = (LINES - kScreenRows) / 2;
  left_ = (COLS - kScreenCols) / 2;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) drawCell(r, c);
  }
  placeCursor();
}

void HostConsole::present() {
  if (!attached_) return;
  // Both run: the size is followed and the signal taken either way.
  const bool sizeChanged = followTerminalSize();
  const bool signalled = takeResizeSignal();
  const bool resized = sizeChanged || signalled;
  if (drawnOnce_ && !resized && !redrawWhole_ && screen_.version() == drawnVersion_) return;
  const bool whole = !drawnOnce_ || resized || redrawWhole_;
  redrawWhole_ = false;
  if (!fits()) {
    if (whole) drawTooSmall();
  } else {
    drawScreen(whole);
  }
  wnoutrefresh(stdscr);
  doupdate();
  drawnVersion_ = screen_.version();
  drawnOnce_ = true;
}

// A capability as plain bytes: "$<50>" asks a slow terminal for a pause,
// which only tputs understands.
std::string withoutPadding(std::string text) {
  for (std::size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
    const std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end + 1 - at);
  }
  return text;
}

std::string HostConsole::attachTerminal() {
  if (attached_ || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return {};
  std::setlocale(LC_ALL, "");
  if (std::string problem = terminalProblem(); !problem.empty()) return problem;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return "the terminal's settings cannot be read";
  term_ = newterm(nullptr, stdout, stdin);
  if (term_ == nullptr) return "the terminal could not be set up";
  set_term(term_);
  attached_ = true;
  holdTerminalSettings(saved);
  if (raw() == ERR || noecho() == ERR || nonl() == ERR) {
    detach();
    return "the terminal cannot be put into raw mode";
  }
  // Without an alternate screen the game was drawn over the shell's; the
  // last screen then replaces it, status lines and all.
  if (const char* rmcup = tigetstr(const_cast<char*>("rmcup"));
      rmcup == nullptr || rmcup == reinterpret_cast<char*>(-1)) {
    const char* clear = tigetstr(const_cast<char*>("clear"));
    clearFirst_ =
        clear != nullptr && clear != reinterpret_cast<char*>(-1) ? withoutPadding(clear) : "";
  } else {
    clearFirst_.clear();
  }
  intrflush(stdscr, FALSE);
  utf8_ = MB_CUR_MAX > 1;
  setUpColours();
  waitFd_ = STDIN_FILENO;
  if (const int resizes = watchResizes(); resizes >= 0) {
    const int poller = epoll_create1(EPOLL_CLOEXEC);
    epoll_event in{EPOLLIN, {.fd = STDIN_FILENO}};
    epoll_event resized{EPOLLIN, {.fd = resizes}};
    if (poller >= 0 && epoll_ctl(poller, EPOLL_CTL_ADD, STDIN_FILENO, &in) == 0 &&
        epoll_ctl(poller, EPOLL_CTL_ADD, resizes, &resized) == 0) {
      waitFd_ = poller;
    } else if (poller >= 0) {
      close(poller);
    }
  }
  drawnOnce_ = false;
  cursorShown_ = -1;
  present();
  return {};
}

// The text rows of the last screen, plain, for the shell's screen once the
// console has let go: the closing text or a failure stays readable above the
// prompt, and the status lines (outside the text window) are not kept.
std::string HostConsole::lastScreenText() const {
  int lastUsed = 0;
  for (int r = 1; r <= screen_.windowBottom(); ++r) {
    if (!screen_.rowTextTrimmed(r).empty()) lastUsed = r;
  }
  std::string text = clearFirst_;
  for (int r = 1; r <= lastUsed; ++r) {
    for (const char ch : screen_.rowTextTrimmed(r)) {
      const auto byte = static_cast<std::uint8_t>(ch);
      if (utf8_) {
        appendUtf8(text, byte == 0 ? U' ' : cp437ToUnicode(byte));
      } else {
        text += static_cast<char>(asciiGlyph(byte));
      }
    }
    text += "\r\n";
  }
  return text;
}

void HostConsole::detach() {
  if (!attached_) return;
  const std::string last = lastScreenText();
  attached_ = false;
  restoreHeldTerminal();
  delscreen(term_);
  term_ = nullptr;
  if (waitFd_ != STDIN_FILENO && waitFd_ >= 0) close(waitFd_);
  waitFd_ = -1;
  for (std::size_t done = 0; done < last.size();) {
    const ssize_t n = write(STDOUT_FILENO, last.data() + done, last.size() - done);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// ncurses keeps a cache of parameterised strings, built with tsearch, that
// only its own exit routine frees; the door has no tsearch of its own.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:tsearch\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

std::unique_ptr<Console> makeHostConsole(Clock& clock) {
  return std::make_unique<HostConsole>(clock);
}

}  // namespace nox
