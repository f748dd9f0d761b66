#include "door/options.h"

#include <iomanip>

#include "base/clock.h"
#include "base/release.h"
#include "base/text_rules.h"
#include "door/check.h"
#include "door/league_commands.h"
#include "door/maintenance.h"
#include "door/run.h"
#include "door/watch_command.h"

namespace nox {
namespace {

int showHelp(OptionCall& call) {
  writeUsage(call.out);
  return 0;
}

int showVersion(OptionCall& call) {
  call.out << "noxman " << kReleaseVersion << '\n';
  return 0;
}

int badValue(OptionCall& call, std::string_view option, std::string_view takes) {
  return usageError(call.err, std::string(option) + " takes " + std::string(takes) + ", not \"" +
                                  std::string(call.value) + '"');
}

int takeCharset(OptionCall& call) {
  const std::optional<Charset> charset = charsetFromWord(call.value);
  if (!charset) return badValue(call, "--charset", "cp437, utf8 or detect");
  call.settings.charset = *charset;
  return 0;
}

struct TelnetWord {
  std::string_view word;
  TelnetMode mode;
};
constexpr TelnetWord kTelnetWords[] = {
    {"auto", TelnetMode::automatic}, {"on", TelnetMode::on}, {"off", TelnetMode::off}};

int takeTelnet(OptionCall& call) {
  for (const TelnetWord& w : kTelnetWords) {
    if (upperCase(call.value) == upperCase(w.word)) {
      call.settings.telnet = w.mode;
      return 0;
    }
  }
  return badValue(call, "--telnet", "auto, on or off");
}

// A node is a number: it names the node's directory and its lines in the log.
int takeNode(OptionCall& call) {
  constexpr std::size_t kMostDigits = 5;
  const std::string_view v = call.value;
  if (v.empty() || v.size() > kMostDigits || v.find_first_not_of("0123456789") != v.npos) {
    return badValue(call, "--node", "the node's number");
  }
  call.settings.node = v;
  return 0;
}

int takeDropFile(OptionCall& call) {
  if (call.value.empty()) return badValue(call, "--dropfile", "the drop file's path");
  call.settings.dropFile = call.value;
  return 0;
}

int checkFiles(OptionCall& call) {
  const std::string config =
      call.arguments.empty() ? std::string(kDefaultConfigName) : commandTail(call.arguments);
  return checkSetUp(config, call.settings, call.clock, call.out, call.err);
}

int takeUser(OptionCall& call) {
  if (call.value.empty()) return badValue(call, "--user", "a user's name");
  call.settings.checkUser = call.value;
  return 0;
}

int maintenance(int (*command)(const MaintenanceCall&), const OptionCall& call) {
  return command(MaintenanceCall{call.arguments, call.out, call.err, call.clock});
}
int scoresOption(OptionCall& call) {
  return maintenance(printScores, call);
}
int bulletinsOption(OptionCall& call) {
  return maintenance(rewriteBulletins, call);
}
int removePlayerOption(OptionCall& call) {
  return maintenance(removePlayer, call);
}
int whoOption(OptionCall& call) {
  return maintenance(listVisits, call);
}
int watchOption(OptionCall& call) {
  return maintenance(watchVisit, call);
}
int leagueKeyOption(OptionCall& call) {
  return maintenance(leagueKeyCommand, call);
}
int leagueSendOption(OptionCall& call) {
  return maintenance(leagueSendCommand, call);
}
int leagueTossOption(OptionCall& call) {
  return maintenance(leagueTossCommand, call);
}
int leagueOption(OptionCall& call) {
  return maintenance(leagueShowCommand, call);
}

constexpr OptionRow kOptions[] = {
    {"--help", "--help", "show this text", OptionKind::endsRun, false, showHelp},
    {"--version", "--version", "show the version", OptionKind::endsRun, false, showVersion},
    {"--charset", "--charset=SET CFG", "colour callers get SET: cp437 (default), utf8, detect",
     OptionKind::modifiesRun, true, takeCharset},
    {"--dropfile", "--dropfile=PATH CFG", "the drop file is PATH, not line 4 of CFG",
     OptionKind::modifiesRun, true, takeDropFile},
    {"--node", "--node=N CFG", "this is node N: logged, shown by --who, checked",
     OptionKind::modifiesRun, true, takeNode},
    {"--telnet", "--telnet=WHEN CFG", "a socket line speaks telnet: auto, on or off",
     OptionKind::modifiesRun, true, takeTelnet},
    {"--check", "--check [CFG]", "check the set-up against its files, play nothing",
     OptionKind::endsRun, false, checkFiles},
    {"--user", "--user=NAME --check", "as root: check as NAME meets the files",
     OptionKind::modifiesRun, true, takeUser},
    {"--scores", "--scores [CFG]", "print the players as the score board ranks them",
     OptionKind::endsRun, false, scoresOption},
    {"--bulletins", "--bulletins [CFG]", "write both bulletins again from nox.dat",
     OptionKind::endsRun, false, bulletinsOption},
    {"--remove-player", "--remove-player NAME [CFG]", "remove a player, then write the bulletins",
     OptionKind::endsRun, false, removePlayerOption},
    {"--who", "--who", "list the visits running now, watched or not", OptionKind::endsRun, false,
     whoOption},
    {"--watch", "--watch [N] [CFG]", "watch node N's visit live; Ctrl-] lets go",
     OptionKind::endsRun, false, watchOption},
    {"--league-key", "--league-key [CFG]", "make the league key; print the line for league.cfg",
     OptionKind::endsRun, false, leagueKeyOption},
    {"--league-send", "--league-send [CFG]", "a member: send the standings to the league's hub",
     OptionKind::endsRun, false, leagueSendOption},
    {"--league-toss", "--league-toss [CFG]", "take the league packets the mailer brought",
     OptionKind::endsRun, false, leagueTossOption},
    {"--league", "--league [CFG]", "print the league table as this board last had it",
     OptionKind::endsRun, false, leagueOption},
};

// "--word=value" is found by its word; the value goes to the option.
const OptionRow* findOption(std::string_view given, std::string_view& value) {
  const std::size_t equals = given.find('=');
  const std::string_view word = given.substr(0, equals);
  value = equals == std::string_view::npos ? std::string_view() : given.substr(equals + 1);
  for (const OptionRow& row : kOptions) {
    if (row.word == word) return &row;
  }
  return nullptr;
}

}  // namespace

bool optionsGiven(const std::vector<std::string>& args) {
  return !args.empty() && args.front().starts_with("--");
}

namespace {

std::string takeFront(std::vector<std::string>& args) {
  std::string front = std::move(args.front());
  args.erase(args.begin());
  return front;
}

constexpr std::string_view kStartLines =
    "Usage: noxman CFG        play one caller's visit, as the BBS starts the door\n"
    "       noxman LOCAL      play at this terminal, without a BBS\n"
    "       noxman OPTION\n";

constexpr std::string_view kFileLines =
    "CFG is the door's configuration, Nox.cfg, which noxsetup writes. Start the\n"
    "door in its own directory: it finds BOARD.TXT, PORT3.TXT, PORT4.TXT, the\n"
    "players' nox.dat and the instructions nox.txt there, and writes nox.Err (one\n"
    "line per failure) and nox.log (each visit's start, end and failures) there;\n"
    "nox.who holds a record of each visit running now.\n"
    "The drop file and the two bulletins are where lines 4, 5 and 6 of Nox.cfg say.\n"
    "A board in a league keeps league.cfg, league.key (mode 0600), league.state and\n"
    "league.dat there too; packets that fail a check are moved into league.rejects.\n";

}  // namespace

void writeUsage(std::ostream& out) {
  constexpr std::size_t kSynopsisWidth = 24;
  out << kStartLines << "\nOptions:\n";
  for (const OptionRow& row : kOptions) {
    out << "  " << std::left << std::setw(kSynopsisWidth) << row.synopsis;
    // A long synopsis has its summary on a line of its own, under the others.
    if (row.synopsis.size() >= kSynopsisWidth) out << '\n' << std::string(2 + kSynopsisWidth, ' ');
    out << row.summary << '\n';
  }
  out << '\n' << kFileLines;
}

int usageError(std::ostream& err, std::string_view problem) {
  err << "noxman: " << problem << "\nTry 'noxman --help'\n";
  return kUsageStatus;
}

void takeRunSettings(DoorState& s, const RunSettings& settings) {
  s.charset = settings.charset;
  s.telnet = settings.telnet;
  s.nodeOption = settings.node;
  s.dropFileOption = settings.dropFile;
}

std::optional<int> takeOptions(std::vector<std::string>& args, RunSettings& settings, Clock& clock,
                               std::ostream& out, std::ostream& err) {
  const OptionRow* ending = nullptr;
  while (optionsGiven(args)) {
    std::string_view value;
    const std::string given = takeFront(args);
    const OptionRow* row = findOption(given, value);
    const bool hasEquals = given.find('=') != std::string::npos;
    if (row == nullptr || (!row->takesValue && hasEquals)) {
      return usageError(err, "unknown option " + given);
    }
    // "--word value": the next argument, unless it is an option itself.
    std::string nextValue;
    if (row->takesValue && !hasEquals) {
      if (args.empty() || args.front().starts_with("--")) {
        return usageError(err, given + " needs a value: " + std::string(row->synopsis));
      }
      nextValue = takeFront(args);
      value = nextValue;
    }
    if (row->kind == OptionKind::endsRun) {
      if (ending != nullptr) {
        return usageError(err, std::string(ending->word) + " and " + std::string(row->word) +
                                   " do not go together");
      }
      ending = row;
      continue;
    }
    OptionCall call{value, {}, settings, clock, out, err};
    if (const int status = row->run(call); status != 0) return status;
  }
  if (!settings.checkUser.empty() && (ending == nullptr || ending->run != checkFiles)) {
    return usageError(err, "--user goes with --check only");
  }
  if (ending == nullptr) return std::nullopt;
  OptionCall call{{}, std::move(args), settings, clock, out, err};
  args.clear();
  return ending->run(call);
}

}  // namespace nox
