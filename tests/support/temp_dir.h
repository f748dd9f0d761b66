#pragma once
// A fresh working directory per test, and files read and written byte for
// byte. Needs nothing of the door, so every folder's tests may use it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nox::testing {

// Each line followed by end, as a text file holds them.
std::string joinedLines(const std::vector<std::string>& lines, std::string_view end);

// Exactly these bytes, no line-end translation.
void writeBytes(const std::filesystem::path& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string bytesOf(const std::filesystem::path& path);

// A fresh temporary directory, removed with everything in it at the end.
// The working directory is left alone: tests that name their files from
// path() may run in threads.
class FreshDir {
 public:
  FreshDir();
  ~FreshDir();
  FreshDir(const FreshDir&) = delete;
  FreshDir& operator=(const FreshDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file in it with exactly these bytes.
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// A FreshDir that is the working directory while it lives; the one before
// comes back at the end.
class TempDir : public FreshDir {
 public:
  TempDir();
  ~TempDir();

 private:
  std::filesystem::path previous_;
};

}  // namespace nox::testing
