#pragma once
// A log that several door processes append to at once.
#include <cstddef>
#include <string>
#include <string_view>

namespace nox {

inline constexpr std::size_t kLogRotateBytes = std::size_t{1} << 20;
// How many full logs are kept besides the one written: path.1 (the newest)
// to path.3.
inline constexpr int kLogGenerations = 3;

// Appends line and CR LF in one write with O_APPEND, so the lines of several
// nodes never interleave. Once the file has grown past rotateAfter bytes it
// becomes path + ".1", the older ones move up to ".2" and ".3" (the oldest
// one goes), and the next line starts a new file. Never throws: a log that cannot be written (a
// symbolic link at path included: the log is never written through one) loses the line and the
// visit goes on; the result says whether the line was written.
bool appendLogLine(const std::string& path, std::string_view line,
                   std::size_t rotateAfter = kLogRotateBytes);

}  // namespace nox
