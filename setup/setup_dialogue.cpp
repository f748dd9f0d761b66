#include "setup/setup_dialogue.h"

#include <algorithm>
#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/colours.h"
#include "base/door_failure.h"
#include "files/config_lines.h"
#include "files/text_file.h"

namespace nox {
namespace {

constexpr std::size_t kMaxAnswer = 255;
constexpr int keep = -1;                  // no colour change
constexpr std::string_view kEmpty = " ";  // an empty line is one blank

enum class End { line, none, answer };

struct Row {
  int colour;
  std::string_view text;
  End end;
};

constexpr Row kTypeScreen[] = {
    {pcYellow, kEmpty, End::line},
    {keep, "                      NOXMAN SETUP PROGRAM", End::line},
    {pcWhite, "                  ---------------------------", End::line},
    {keep, kEmpty, End::line},
    {keep, kEmpty, End::line},
    {pcWhite, "              Answer all Questions to setup NoxMan", End::line},
    {pcYellow, kEmpty, End::line},
    {keep, kEmpty, End::line},
    {keep, "                Choose BBS software type your running.", End::line},
    {keep, kEmpty, End::line},
    {keep, "               1. Wildcat prior to Ver. 3.0 (or callinfo.bbs compatible)", End::line},
    {keep, "               2. Spitfire (or SFDoors.dat compatible)", End::line},
    {keep, "               3. GAP or WILDCAT 3.0+ (or Door.sys compatible)", End::line},
    {keep, "               4. PCBoard (or PCBoard.sys compatible)", End::line},
    {keep, "               5. QuickBBS (or Dorinfox.def compatible)", End::line},
    {keep, "               6. DOOR32.SYS (most BBS packages today)", End::line},
    {pcWhite, "                 ==>", End::answer},
};

constexpr std::string_view question(ConfigLine line) {
  return configLine(line).question;
}
constexpr std::string_view answerPrompt(ConfigLine line) {
  return configLine(line).answerPrompt;
}

// The nine answers come in the order of the lines of "Nox.cfg".
constexpr Row kConfigScreen[] = {
    {keep, kEmpty, End::line},
    {pcYellow, "                   Configuration File Setup", End::line},
    {pcWhite, "                   ------------------------", End::line},
    {keep, kEmpty, End::line},
    {pcCyan, question(ConfigLine::bbsName), End::answer},
    {keep, question(ConfigLine::sysopFirstName), End::answer},
    {keep, question(ConfigLine::sysopLastName), End::answer},
    {pcWhite, "Board Information File Path and Name ", End::line},
    {keep, "This is the path to the following depending on BBS Software", End::line},
    {keep, "Wildcat prior to 3.0 --> Callinfo.bbs       Spitfire --> SFDoors.dat", End::line},
    {keep, "GAP or Wildcat 3.0+  --> Door.sys           PCBoard ---> PCBoard.sys", End::line},
    {keep, "QuickBBS -> DorinfoX.def (the X is 1 or 2 for whichever node)", End::line},
    {keep, "Most BBS packages today --> door32.sys", End::line},
    {keep, kEmpty, End::line},
    {pcCyan, "A proper example would be: C:\\Wildcat\\Callinfo.bbs", End::line},
    {pcWhite, question(ConfigLine::dropFilePath), End::none},
    {pcCyan, "", End::answer},
    {keep, question(ConfigLine::colorBulletinPath), End::line},
    {keep, answerPrompt(ConfigLine::colorBulletinPath), End::answer},
    {keep, question(ConfigLine::monoBulletinPath), End::line},
    {keep, answerPrompt(ConfigLine::monoBulletinPath), End::answer},
    {keep, question(ConfigLine::dteLockRate), End::answer},
    {keep, question(ConfigLine::userLogOption), End::answer},
    {keep, question(ConfigLine::playLimit), End::answer},
};

constexpr Row kDoneScreen[] = {
    {keep, kEmpty, End::line},
    {pcMagenta, "Your Nox.Cfg File Was Created!", End::line},
};

constexpr std::size_t answersIn(std::span<const Row> rows) {
  return static_cast<std::size_t>(
      std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.end == End::answer; }));
}
static_assert(answersIn(kTypeScreen) == 1);
static_assert(answersIn(kConfigScreen) == 9);

struct BbsChoice {
  std::string_view answer;
  std::string_view word;  // empty: "board.txt" is left alone
};

constexpr BbsChoice kChoices[] = {
    {"1", ""}, {"2", "SPITFIRE"}, {"3", "GAP"}, {"4", "PCB"}, {"5", "QBBS"}, {"6", "DOOR32"},
};

struct ErrorName {
  int number;
  std::string_view name;
};

constexpr ErrorName kErrorNames[] = {
    {kFileNotFound, "file not found"},
    {kDeviceIoError, "device I/O error"},
    {kDiskFull, "disk full"},
    {kBadFileName, "bad file name"},
    {kPermissionDenied, "permission denied"},
    {kDiskNotReady, "disk not ready"},
    {kPathFileAccessError, "path/file access error"},
    {kPathNotFound, "path not found"},
};

class Screen {
 public:
  Screen(std::ostream& out, bool ansi) : out_(out), ansi_(ansi) {}

  void clear() {
    if (ansi_) out_ << ansi::clearScreen;
  }
  void colour(int c) {
    if (ansi_ && c != keep) out_ << pcColourCode(c, pcBlack).view();
  }
  // Leaves the terminal in its own colours for whatever runs next.
  void restore() {
    if (ansi_) out_ << ansi::sgr({ansi::reset});
    out_.flush();
  }
  void write(std::string_view text) { out_ << text; }
  void endLine() { out_ << '\n'; }
  void flush() { out_.flush(); }

 private:
  std::ostream& out_;
  bool ansi_;
};

// One answer up to its line end, cut to kMaxAnswer bytes; the rest of a long
// line is read and dropped. A CR ending the line comes from an answer file
// edited on DOS, not from the keyboard. Nothing left: no answer.
std::optional<std::string> readAnswer(std::istream& in) {
  std::string answer;
  std::size_t length = 0;
  char last = 0;
  char c = 0;
  while (in.get(c) && c != '\n') {
    if (answer.size() <= kMaxAnswer) answer.push_back(c);
    last = c;
    ++length;
  }
  if (length == 0 && in.eof()) return std::nullopt;
  if (last == '\r' && length == answer.size()) answer.pop_back();
  if (answer.size() > kMaxAnswer) answer.resize(kMaxAnswer);
  return answer;
}

// Draws the rows; every answer row reads one answer into answers. False when
// the input ended before the last answer.
bool drawRows(Screen& screen, std::span<const Row> rows, std::istream& in,
              std::vector<std::string>& answers) {
  for (const Row& row : rows) {
    screen.colour(row.colour);
    screen.write(row.text);
    if (row.end == End::line) screen.endLine();
    if (row.end != End::answer) continue;
    screen.flush();
    std::optional<std::string> answer = readAnswer(in);
    if (!answer) return false;
    answers.push_back(std::move(*answer));
  }
  return true;
}

const BbsChoice* findChoice(std::string_view answer) {
  for (const BbsChoice& c : kChoices) {
    if (c.answer == answer) return &c;
  }
  return nullptr;
}

// The first screen until a valid choice; nullptr when the input ended.
const BbsChoice* askBbsType(Screen& screen, std::istream& in) {
  for (;;) {
    screen.clear();
    std::vector<std::string> answers;
    if (!drawRows(screen, kTypeScreen, in, answers)) return nullptr;
    if (const BbsChoice* choice = findChoice(answers.front())) return choice;
  }
}

int dialogue(Screen& screen, std::istream& in) {
  const BbsChoice* choice = askBbsType(screen, in);
  if (choice == nullptr) return setupInputEnded;
  if (!choice->word.empty()) replaceFile("board.txt", {std::string(choice->word)});

  screen.clear();
  std::vector<std::string> answers;
  if (!drawRows(screen, kConfigScreen, in, answers)) return setupInputEnded;
  replaceFile("Nox.cfg", answers);

  drawRows(screen, kDoneScreen, in, answers);
  return setupWritten;
}

void reportFailure(std::ostream& err, int number) {
  err << "noxsetup: error " << number;
  for (const ErrorName& e : kErrorNames) {
    if (e.number == number) err << " (" << e.name << ")";
  }
  err << " while writing the configuration\n";
  err.flush();
}

}  // namespace

int runSetup(const SetupIo& io) {
  Screen screen(io.out, io.ansi);
  try {
    int status = dialogue(screen, io.in);
    screen.restore();
    return status;
  } catch (const DoorFailure& failure) {
    screen.restore();
    reportFailure(io.err, failure.errorNumber);
    return setupFailed;
  }
}

}  // namespace nox
