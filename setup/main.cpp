// noxsetup: the sysop's configuration dialogue. It takes no arguments.
#include <unistd.h>

#include <exception>
#include <iostream>

#include "setup/setup_dialogue.h"

int main() {
  try {
    return nox::runSetup({std::cin, std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1});
  } catch (const std::exception& e) {
    std::cerr << "noxsetup: " << e.what() << '\n';
    return nox::setupFailed;
  }
}
