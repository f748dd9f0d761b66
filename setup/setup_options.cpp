#include "setup/setup_options.h"

#include <string_view>

#include "base/release.h"

namespace nox {
namespace {

constexpr std::string_view kSetupUsage =
    "Usage: noxsetup          ask the door's set-up questions and write Nox.cfg and\n"
    "                         board.txt in this directory\n"
    "       noxsetup OPTION\n"
    "\n"
    "Options:\n"
    "  --help                 show this text\n"
    "  --version              show the version\n"
    "\n"
    "Run it in the door directory. The answers may come from a file, one a line:\n"
    "noxsetup <answers.txt\n";

}  // namespace

std::optional<int> takeSetupOptions(const std::vector<std::string>& args, std::ostream& out,
                                    std::ostream& err) {
  if (args.empty() || !args.front().starts_with("--")) return std::nullopt;
  if (args.front() == "--help") {
    out << kSetupUsage;
    return 0;
  }
  if (args.front() == "--version") {
    out << "noxsetup " << kReleaseVersion << '\n';
    return 0;
  }
  err << "noxsetup: unknown option " << args.front() << "\nTry 'noxsetup --help'\n";
  return setupUsageError;
}

}  // namespace nox
