// The maintenance commands and noxsetup's options as a sysop types them: what
// each answers on which stream, the status, and that it writes no file (the
// door's own --help and --version are in reports_e2e_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using nox::testing::bytesOf;
using nox::testing::runCommand;
using nox::testing::shellQuoted;

// Every file of the directory, byte for byte.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] = bytesOf(entry.path());
  }
  return files;
}

const std::string kPlayers =
    "\"Old Champ\",\"12-01-2026\",\" 3000\"\r\n"
    "\"John Smith\",\"12-20-2026\",\" 1500\"\r\n"
    "\"Smith\",\"12-19-2026\",\" 900\"\r\n";

TEST(CommandLine, EachAnswerGoesToItsStreamWithItsStatusAndWritesNothing) {
  const std::string noxman = shellQuoted(NOXMAN_BINARY);
  const std::string noxsetup = shellQuoted(NOXSETUP_BINARY);
  struct Case {
    const char* what;
    std::string command;  // run in a door directory holding nox.dat and answers.txt only
    int status;
    std::string out;  // how standard output begins
    std::string err;  // all of standard error
  } cases[] = {
      {"an unquoted name", noxman + " --remove-player John Smith", 2, "",
       "noxman: \"Smith\" is no file; quote a name with blanks: \"John Smith\"\n"
       "Try 'noxman --help'\n"},
      {"the board without a Nox.cfg", noxman + " --scores", 0,
       "Last month's champion: \"Old Champ\" with $3,000, crowned 12-01-2026\n\n", ""},
      // Answers wait on standard input: the dialogue, had it run, would write.
      {"setup's help", noxsetup + " --help <answers.txt", 0, "Usage: noxsetup ", ""},
      {"setup's version", noxsetup + " --version <answers.txt", 0, "noxsetup 3.0\n", ""},
      {"setup's unknown option", noxsetup + " --bogus <answers.txt", 2, "",
       "noxsetup: unknown option --bogus\nTry 'noxsetup --help'\n"},
  };
  for (const Case& c : cases) {
    nox::testing::FreshDir dir;
    dir.write("nox.dat", kPlayers);
    dir.write("answers.txt", "3\nBBS\nSy\nOp\nDOOR.SYS\nc.ans\nm.asc\nNO\nN\nU\n");
    const auto before = filesIn(dir.path());
    const fs::path err = dir.path().parent_path() / (dir.path().filename().string() + ".err");
    const auto r =
        runCommand("cd " + shellQuoted(dir.path()) + " && " + c.command + " 2>" + shellQuoted(err));
    EXPECT_EQ(r.status, c.status) << c.what;
    if (c.out.empty()) {
      EXPECT_EQ(r.output, "") << c.what;
    } else {
      EXPECT_TRUE(r.output.starts_with(c.out)) << c.what << ": " << r.output;
    }
    EXPECT_EQ(bytesOf(err), c.err) << c.what;
    EXPECT_EQ(filesIn(dir.path()), before) << c.what;
    fs::remove(err);
  }
}

}  // namespace
