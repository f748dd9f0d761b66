#include "setup/setup_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/release.h"

namespace nox {
namespace {

TEST(SetupOptionsTest, HelpAndVersionAnswerAndUnknownOptionsAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::optional<int> status;
    std::string out;  // a part of what standard output gets; empty: nothing
    std::string err;  // all of standard error
  } cases[] = {
      {{}, std::nullopt, "", ""},
      // Words that are no options are ignored, as the dialogue always did.
      {{"Nox.cfg"}, std::nullopt, "", ""},
      {{"anything", "--help"}, std::nullopt, "", ""},
      {{"--help"}, 0, "Usage: noxsetup ", ""},
      {{"--version"}, 0, "noxsetup " + std::string(kReleaseVersion) + "\n", ""},
      {{"--versions"},
       setupUsageError,
       "",
       "noxsetup: unknown option --versions\n"
       "Try 'noxsetup --help'\n"},
      {{"--"}, setupUsageError, "", "noxsetup: unknown option --\nTry 'noxsetup --help'\n"},
  };
  for (const Case& c : cases) {
    const std::string what = ::testing::PrintToString(c.args);
    std::ostringstream out, err;
    EXPECT_EQ(takeSetupOptions(c.args, out, err), c.status) << what;
    if (c.out.empty()) {
      EXPECT_EQ(out.str(), "") << what;
    } else {
      EXPECT_NE(out.str().find(c.out), std::string::npos) << what << ": " << out.str();
    }
    EXPECT_EQ(err.str(), c.err) << what;
  }
  std::ostringstream help, none;
  takeSetupOptions({"--help"}, help, none);
  for (const char* part : {"--help", "--version", "Nox.cfg", "board.txt"}) {
    EXPECT_NE(help.str().find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace nox
