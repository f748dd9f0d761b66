#pragma once
// Runs a shell command line and collects what it prints on standard output.
#include <filesystem>
#include <string>

namespace nox::testing {

struct CommandResult {
  int status;  // the exit status; -1 when it did not exit normally
  std::string output;
};

CommandResult runCommand(const std::string& command);

// The program with arguments written as a shell command line takes them,
// its standard error collected with its output.
CommandResult runProgram(const std::filesystem::path& program, const std::string& arguments);

// The path in single quotes for a shell command line.
std::string shellQuoted(const std::filesystem::path& path);

}  // namespace nox::testing
