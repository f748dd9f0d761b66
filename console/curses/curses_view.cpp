// The terminal view of the local screen, drawn with ncursesw: built as the
// module noxman-console.so (console/terminal_view.h), which only a program
// with a local screen loads. Keys never pass through curses: the console
// reads them as raw bytes, so curses never blocks or translates.
#define NCURSES_WIDECHAR 1
#include <curses.h>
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

#include "base/cp437.h"
#include "base/utf8.h"
#include "console/curses/held_terminal.h"
#include "console/terminal_view.h"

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

enum class ColourMode { mono, eight, sixteen };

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

class CursesView final : public TerminalView {
 public:
  ~CursesView() override;
  // Empty once the terminal is curses'; otherwise why it cannot be.
  std::string attach();

  void present(const TextScreen& screen, bool whole) override;
  int resizeFd() const override { return resizeFd_; }
  void detach(const TextScreen& screen) override;

 private:
  void setUpColours();
  bool followTerminalSize();
  bool fits() const { return LINES >= kScreenRows && COLS >= kScreenCols; }
  void drawTooSmall();
  void drawScreen(const TextScreen& screen, bool whole);
  void drawCell(const TextScreen& screen, int row, int col);
  void placeCursor(const TextScreen& screen);
  std::string lastScreenText(const TextScreen& screen) const;

  SCREEN* term_ = nullptr;
  bool attached_ = false;
  bool utf8_ = true;
  ColourMode colours_ = ColourMode::mono;
  short pairBase_ = 1;
  std::uint64_t drawnVersion_ = 0;
  bool drawnOnce_ = false;
  int cursorShown_ = -1;
  int top_ = 0;  // where row 1 and column 1 sit on the terminal, centred
  int left_ = 0;
  int resizeFd_ = -1;
  std::string clearFirst_;  // clears the game off a terminal without an alternate screen
};

CursesView::~CursesView() {
  if (!attached_) return;
  attached_ = false;
  restoreHeldTerminal();
  delscreen(term_);
}

void CursesView::setUpColours() {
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

void CursesView::drawCell(const TextScreen& screen, int row, int col) {
  const Cell& cell = screen.cell(row, col);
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
bool CursesView::followTerminalSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  if (ws.ws_row == LINES && ws.ws_col == COLS) return false;
  resizeterm(ws.ws_row, ws.ws_col);
  return true;
}

void CursesView::placeCursor(const TextScreen& screen) {
  const int visible = screen.cursorVisible() ? 1 : 0;
  wmove(stdscr, top_ + screen.cursorRow() - 1, left_ + screen.cursorCol() - 1);
  if (visible != cursorShown_) {
    curs_set(visible);
    cursorShown_ = visible;
  }
}

// Says what size is needed and what the terminal has, in lines short enough
// for any width; the screen comes back once the terminal is large enough.
void CursesView::drawTooSmall() {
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

void CursesView::drawScreen(const TextScreen& screen, bool whole) {
  if (whole) {
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  top_ = (LINES - kScreenRows) / 2;
  left_ = (COLS - kScreenCols) / 2;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) drawCell(screen, r, c);
  }
  placeCursor(screen);
}

void CursesView::present(const TextScreen& screen, bool redrawWhole) {
  if (!attached_) return;
  // Both run: the size is followed and the signal taken either way.
  const bool sizeChanged = followTerminalSize();
  const bool signalled = takeResizeSignal();
  const bool resized = sizeChanged || signalled;
  if (drawnOnce_ && !resized && !redrawWhole && screen.version() == drawnVersion_) return;
  const bool whole = !drawnOnce_ || resized || redrawWhole;
  if (!fits()) {
    if (whole) drawTooSmall();
  } else {
    drawScreen(screen, whole);
  }
  wnoutrefresh(stdscr);
  doupdate();
  drawnVersion_ = screen.version();
  drawnOnce_ = true;
}

std::string CursesView::attach() {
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
    return "the terminal cannot be put into raw mode";
  }
  // Without an alternate screen the game was drawn over the shell's; the
  // last screen then replaces it, status lines and all.
  if (const char* rmcup = tigetstr(const_cast<char*>("rmcup"));
      rmcup == nullptr || rmcup == reinterpret_cast<char*>(-1)) {
    const char* clear = tigetstr(const_cast<char*>("clear"));
    clearFirst_ =
        clear != nullptr && clear != reinterpret_cast<char*>(-1) ? withoutPadding(clear) : "";
  }
  intrflush(stdscr, FALSE);
  utf8_ = MB_CUR_MAX > 1;
  setUpColours();
  resizeFd_ = watchResizes();
  return {};
}

// The text rows of the last screen, plain, for the shell's screen once the
// console has let go: the closing text or a failure stays readable above the
// prompt, and the status lines (outside the text window) are not kept.
std::string CursesView::lastScreenText(const TextScreen& screen) const {
  int lastUsed = 0;
  for (int r = 1; r <= screen.windowBottom(); ++r) {
    if (!screen.rowTextTrimmed(r).empty()) lastUsed = r;
  }
  std::string text = clearFirst_;
  for (int r = 1; r <= lastUsed; ++r) {
    for (const char ch : screen.rowTextTrimmed(r)) {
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

void CursesView::detach(const TextScreen& screen) {
  if (!attached_) return;
  const std::string last = lastScreenText(screen);
  attached_ = false;
  restoreHeldTerminal();
  delscreen(term_);
  term_ = nullptr;
  for (std::size_t done = 0; done < last.size();) {
    const ssize_t n = write(STDOUT_FILENO, last.data() + done, last.size() - done);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
}

}  // namespace

}  // namespace nox

extern "C" __attribute__((visibility("default"))) nox::TerminalView* noxOpenTerminalView(
    std::string& problem) {
  auto view = std::make_unique<nox::CursesView>();
  problem = view->attach();
  if (!problem.empty()) return nullptr;
  return view.release();
}
