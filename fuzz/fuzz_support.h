#pragma once
// What every target shares: a working directory of its own for the files a
// reader opens by name, and a check that fails the run loudly.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/temp_dir.h"

namespace nox::fuzz {

// A failed property is a crash, so libFuzzer keeps the input that broke it.
#define NOX_FUZZ_CHECK(condition)                                                           \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

// Made once per process, in memory when the host has /dev/shm: a reader that
// replaces a file syncs it, and a disk would make each run slow.
inline void enterScratchDirectory() {
  static const bool entered = [] {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) ::setenv("TMPDIR", "/dev/shm", 1);
    static testing::TempDir dir;  // removed at exit
    return true;
  }();
  (void)entered;
}

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace nox::fuzz
