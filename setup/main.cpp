// noxsetup: the sysop's configuration dialogue.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "setup/setup_dialogue.h"
#include "setup/setup_options.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto status = nox::takeSetupOptions(args, std::cout, std::cerr)) return *status;
  try {
    return nox::runSetup({std::cin, std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1});
  } catch (const std::exception& e) {
    std::cerr << "noxsetup: " << e.what() << '\n';
    return nox::setupFailed;
  }
}
