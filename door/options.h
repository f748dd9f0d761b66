#pragma once
// The command-line options. They are looked for only when the first argument
// begins with "--", and only before the first one that does not, so
// "noxman LOCAL" and every configuration path start a visit exactly as
// before.
//
// Adding an option is one row in the table of options.cpp plus its function.
// An option either ends the run (it does its work and gives the program
// status) or modifies it (it changes RunSettings: "noxman --charset=utf8
// Nox.cfg"). Modifying options count for an option that ends the run too,
// before or after it ("noxman --check --node=2 Nox.cfg"). An option's value
// follows its '=' or is the next argument ("--node 2").
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "line/charset_line.h"
#include "session/door_state.h"

namespace nox {

// What the options that modify a run leave for main to act on.
struct RunSettings {
  Charset charset = Charset::cp437;           // --charset: what colour callers' terminals draw
  TelnetMode telnet = TelnetMode::automatic;  // --telnet
  std::string node;       // --node: the node the door runs as; empty when not given
  std::string dropFile;   // --dropfile: the drop file's path; empty when not given
  std::string checkUser;  // --user, with --check: whose part it takes; empty when not given
};

// The settings into the door's state, before its start-up.
void takeRunSettings(DoorState& s, const RunSettings& settings);

struct OptionCall {
  std::string_view value;              // the text after '=' in "--word=value", else empty
  std::vector<std::string> arguments;  // the words after the option (options that end the run)
  RunSettings& settings;
  Clock& clock;
  std::ostream& out;
  std::ostream& err;
};

enum class OptionKind { endsRun, modifiesRun };

struct OptionRow {
  std::string_view word;      // "--check"
  std::string_view synopsis;  // "--check [CFG]", as the usage shows it
  std::string_view summary;   // one line of the usage
  OptionKind kind;
  bool takesValue;  // "--word=value" or "--word value"; without it a value is a usage error
  // endsRun: the program status. modifiesRun: 0 to go on, else the status to
  // end with at once (a bad value).
  int (*run)(OptionCall& call);
};

inline constexpr int kUsageStatus = 2;

// Whether args begin with an option ("--word").
bool optionsGiven(const std::vector<std::string>& args);

// Takes the options from the front of args. Empty: the run goes on with what
// is left in args. Otherwise the program status to end with.
std::optional<int> takeOptions(std::vector<std::string>& args, RunSettings& settings, Clock& clock,
                               std::ostream& out, std::ostream& err);

void writeUsage(std::ostream& out);

// A usage error: "noxman: " and the problem on one line, then where the help
// is. Returns kUsageStatus.
int usageError(std::ostream& err, std::string_view problem);

}  // namespace nox
