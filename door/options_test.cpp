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

}  // namespace
}  // namespace nox
