#include "tests/support/door_fixture.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "terminal/output.h"

namespace nox::testing {

TempDir::TempDir() : previous_(std::filesystem::current_path()) {
  std::random_device seed;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("noxtest-" + std::to_string(seed()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      std::filesystem::current_path(path_);
      return;
    }
  }
  throw std::runtime_error("no temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool TempDir::exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

void DoorFixture::remoteCaller(bool colour) {
  door.state.localMode = 0;
  serial.serialOpen(1, 0, 0, 0, 0, 3);
  if (colour) {
    enableAnsi(door);
  } else {
    disableAnsi(door);
  }
}

}  // namespace nox::testing
