#include "door/options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace nox {
namespace {

struct Taken {
  std::optional<int> status;
  std::vector<std::string> rest;
  std::string out, err;
};

Taken take(std::vector<std::string> args) {
  RunSettings settings;
  std::ostringstream out, err;
  Taken t;
  t.status = takeOptions(args, settings, out, err);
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
  for (const char* part :
       {"noxman CFG", "noxman LOCAL", "--help", "--version", "nox.log", "nox.Err"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  const Taken version = take({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "NOXMAN Version # 3.0\n");
}

TEST(OptionsTest, UnknownOptionShowsTheUsageOnStandardErrorAndFailsWithTwo) {
  for (const char* word : {"--nosuch", "--", "--HELP", "--help2", "--version=1"}) {
    const Taken t = take({word, "Nox.cfg"});
    EXPECT_EQ(t.status, kUsageStatus) << word;
    EXPECT_EQ(t.out, "");
    EXPECT_TRUE(t.err.starts_with(std::string("noxman: unknown option ") + word + "\n")) << t.err;
    EXPECT_NE(t.err.find("Usage: noxman CFG"), std::string::npos);
  }
}

}  // namespace
}  // namespace nox
