#include "door/options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/release.h"
#include "session/door_state.h"
#include "tests/support/fakes.h"

namespace nox {
namespace {

struct Taken {
  std::optional<int> status;
  std::vector<std::string> rest;
  std::string out, err;
  RunSettings settings;
};

Taken take(std::vector<std::string> args) {
  std::ostringstream out, err;
  Taken t;
  testing::FakeClock clock;
  t.status = takeOptions(args, t.settings, clock, out, err);
  t.rest = args;
  t.out = out.str();
  t.err = err.str();
  return t;
}

TEST(OptionsTest, ArgumentsThatDoNotBeginWithTwoDashesAreLeftForTheVisit) {
  const std::vector<std::vector<std::string>> visits = {
      {}, {"LOCAL"}, {"Nox.cfg"}, {"Nox.cfg", "--help"}, {"-h"}, {"/doors/node 1/--x"}};
  for (const auto& args : visits) {
    const Taken t = take(args);
    EXPECT_FALSE(t.status.has_value()) << ::testing::PrintToString(args);
    EXPECT_EQ(t.rest, args);
    EXPECT_EQ(t.out + t.err, "");
  }
}

TEST(OptionsTest, HelpAndVersionGoToStandardOutputAndSucceed) {
  const Taken help = take({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* part : {"noxman CFG", "noxman LOCAL", "--help", "--version", "nox.log",
                           "nox.Err", "--scores [CFG]", "--remove-player NAME [CFG]"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  // Every line fits an 80-column terminal, long synopses included.
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  const Taken version = take({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "noxman " + std::string(kReleaseVersion) + "\n");
  // The status line keeps the game's own text, of the same release.
  EXPECT_TRUE(versionText.ends_with(" " + std::string(kReleaseVersion))) << versionText;
}

TEST(OptionsTest, AUsageErrorIsTwoLinesOnStandardErrorAndFailsWithTwo) {
  for (const char* word : {"--nosuch", "--", "--HELP", "--help2", "--version=1"}) {
    const Taken t = take({word, "Nox.cfg"});
    EXPECT_EQ(t.status, kUsageStatus) << word;
    EXPECT_EQ(t.out, "");
    EXPECT_EQ(t.err, std::string("noxman: unknown option ") + word + "\nTry 'noxman --help'\n");
  }
}

TEST(OptionsTest, CharsetSetsTheRunAndLeavesThePathForTheVisit) {
  struct Case {
    const char* word;
    Charset charset;
  };
  for (const Case& c :
       {Case{"--charset=cp437", Charset::cp437}, Case{"--charset=utf8", Charset::utf8},
        Case{"--charset=DETECT", Charset::detect}}) {
    const Taken t = take({c.word, "/doors/nox/Nox.cfg"});
    EXPECT_FALSE(t.status.has_value()) << c.word;
    EXPECT_EQ(t.settings.charset, c.charset) << c.word;
    EXPECT_EQ(t.rest, std::vector<std::string>{"/doors/nox/Nox.cfg"});
    EXPECT_EQ(t.out + t.err, "");
  }
  EXPECT_EQ(take({"Nox.cfg"}).settings.charset, Charset::cp437);
  EXPECT_NE(take({"--help"}).out.find("--charset=SET"), std::string::npos);
  for (const char* bad : {"--charset", "--charset=", "--charset=latin1"}) {
    const Taken t = take({bad, "Nox.cfg"});
    EXPECT_EQ(t.status, kUsageStatus) << bad;
    EXPECT_TRUE(t.err.starts_with("noxman: --charset takes cp437, utf8 or detect")) << t.err;
    EXPECT_TRUE(t.err.ends_with("\"\nTry 'noxman --help'\n")) << t.err;
  }
}

// Both ways of giving a value, every option that modifies the run, and the
// path left for the visit.
TEST(OptionsTest, RunOptionsTakeTheirValueAfterAnEqualsSignOrAsTheNextArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string node, dropFile;
    TelnetMode telnet;
    Charset charset;
  };
  const Case cases[] = {
      {{"--node=2", "Nox.cfg"}, "2", "", TelnetMode::automatic, Charset::cp437},
      {{"--node", "12", "Nox.cfg"}, "12", "", TelnetMode::automatic, Charset::cp437},
      {{"--dropfile=/srv/bbs/node 2/door.sys", "Nox.cfg"},
       "",
       "/srv/bbs/node 2/door.sys",
       TelnetMode::automatic,
       Charset::cp437},
      {{"--dropfile", "door32.sys", "--node", "3", "--telnet", "off", "--charset", "utf8",
        "Nox.cfg"},
       "3",
       "door32.sys",
       TelnetMode::off,
       Charset::utf8},
      {{"--telnet=ON", "Nox.cfg"}, "", "", TelnetMode::on, Charset::cp437},
      {{"--telnet=auto", "--node=1", "--node=4", "Nox.cfg"},
       "4",
       "",
       TelnetMode::automatic,
       Charset::cp437},
  };
  for (const Case& c : cases) {
    const std::string trace = ::testing::PrintToString(c.args);
    const Taken t = take(c.args);
    EXPECT_FALSE(t.status.has_value()) << trace << t.err;
    EXPECT_EQ(t.rest, std::vector<std::string>{"Nox.cfg"}) << trace;
    EXPECT_EQ(t.settings.node, c.node) << trace;
    EXPECT_EQ(t.settings.dropFile, c.dropFile) << trace;
    EXPECT_EQ(t.settings.telnet, c.telnet) << trace;
    EXPECT_EQ(t.settings.charset, c.charset) << trace;
    EXPECT_EQ(t.out + t.err, "") << trace;
  }
}

TEST(OptionsTest, BadOrMissingValuesAreUsageErrorsThatNameTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"--node=two", "Nox.cfg"}, "noxman: --node takes the node's number, not \"two\""},
      {{"--node=", "Nox.cfg"}, "noxman: --node takes the node's number"},
      {{"--node=-1", "Nox.cfg"}, "noxman: --node takes the node's number"},
      {{"--node=123456", "Nox.cfg"}, "noxman: --node takes the node's number"},
      {{"--node"}, "noxman: --node needs a value: --node=N"},
      {{"--node", "--telnet=on", "Nox.cfg"}, "noxman: --node needs a value"},
      {{"--dropfile=", "Nox.cfg"}, "noxman: --dropfile takes the drop file's path"},
      {{"--telnet=yes", "Nox.cfg"}, "noxman: --telnet takes auto, on or off, not \"yes\""},
      {{"--telnet"}, "noxman: --telnet needs a value"},
      {{"--check", "--who"}, "noxman: --check and --who do not go together"},
      {{"--user=bbs", "Nox.cfg"}, "noxman: --user goes with --check only"},
      {{"--user=bbs", "--scores"}, "noxman: --user goes with --check only"},
  };
  for (const Case& c : cases) {
    const Taken t = take(c.args);
    EXPECT_EQ(t.status, kUsageStatus) << ::testing::PrintToString(c.args);
    EXPECT_TRUE(t.err.starts_with(c.says)) << t.err;
    EXPECT_EQ(t.out, "");
  }
}

// "noxman --check --node=2 Nox.cfg" checks as node 2 would start: the
// options that modify a run count on either side of the one that ends it.
TEST(OptionsTest, RunOptionsAroundAnOptionThatEndsTheRunStillCount) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--node=7", "--version"},
        std::vector<std::string>{"--version", "--node", "7"}}) {
    const Taken t = take(args);
    EXPECT_EQ(t.status, 0) << ::testing::PrintToString(args);
    EXPECT_EQ(t.settings.node, "7") << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace nox
