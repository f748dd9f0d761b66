#include "tests/support/temp_dir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace nox::testing {

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string joinedLines(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append(end);
  return text;
}

std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

FreshDir::FreshDir() {
  std::random_device seed;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("noxtest-" + std::to_string(seed()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary directory");
}

FreshDir::~FreshDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TempDir::TempDir() : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path());
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

void FreshDir::write(const std::string& name, const std::string& bytes) const {
  writeBytes(path_ / name, bytes);
}

std::string FreshDir::read(const std::string& name) const {
  return bytesOf(path_ / name);
}

bool FreshDir::exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

}  // namespace nox::testing
