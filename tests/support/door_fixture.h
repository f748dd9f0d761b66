#pragma once
// A whole Door over fakes, and a fresh working directory per test.
#include <filesystem>
#include <string>

#include "door/door.h"
#include "tests/support/fakes.h"

namespace nox::testing {

// Makes a fresh temporary directory the working directory; goes back and
// removes it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file in it with exactly these bytes.
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

struct DoorFixture {
  FakeConsole console;
  FakeSerial serial;
  FakeClock clock;
  FakeRandom random;
  Door door{console, serial, clock, random};

  // A remote caller on the fake line, with or without colour codes.
  void remoteCaller(bool colour = true);
};

}  // namespace nox::testing
