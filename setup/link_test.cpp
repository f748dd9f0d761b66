// noxsetup shares file formats with the game and nothing else: no operation
// of the game's libraries may end up inside the setup program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Names of the strong nox:: symbols that nm reports as defined in a file.
std::set<std::string> definedNoxSymbols(const std::string& file) {
  const std::string command = "nm -C --defined-only '" + file + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::set<std::string> names;
  if (!pipe) return names;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // "<address> <type> <name>"; weak and local symbols may be shared inlines.
    const std::size_t typeAt = line.find(' ');
    if (typeAt == std::string::npos || typeAt + 3 > line.size()) continue;
    const char type = line[typeAt + 1];
    const std::string name = line.substr(typeAt + 3);
    if ((type == 'T' || type == 'D' || type == 'B' || type == 'R') && name.starts_with("nox::")) {
      names.insert(name);
    }
  }
  return names;
}

TEST(SetupProgramLinks, NothingOfTheGame) {
  const fs::path build = fs::path(NOXSETUP_BINARY).parent_path();
  const std::set<std::string> setup = definedNoxSymbols(NOXSETUP_BINARY);
  ASSERT_TRUE(setup.contains("nox::runSetup(nox::SetupIo const&)")) << "nm read nothing useful";

  for (const char* library : {"libnox_line.a", "libnox_session.a", "libnox_records.a",
                              "libnox_game.a", "libnox_door.a"}) {
    SCOPED_TRACE(library);
    const std::set<std::string> game = definedNoxSymbols((build / library).string());
    ASSERT_FALSE(game.empty()) << "the library was not found or defines nothing";
    for (const std::string& name : game) EXPECT_FALSE(setup.contains(name)) << name;
  }
}

}  // namespace
