#pragma once
// Text for the person who started the door, before the caller's line is set
// up: a BBS may leave that terminal cooked, whose output processing would
// turn each CR LF into CR CR LF.
#include <streambuf>
#include <string>
#include <string_view>

namespace nox {

// Writes bytes to fd exactly as they are. On a terminal, output processing
// is off for the write and put back right after it (the kernel has processed
// what a write took by the time it returns). A terminal that another process
// group holds in the foreground keeps its settings: changing them would stop
// the door. Returns errno of a failed write, 0 when every byte went out.
int writeExactly(int fd, std::string_view bytes);

// A stream buffer that collects what is put and hands it to writeExactly at
// each flush (and at its end).
class ExactOutputBuffer final : public std::streambuf {
 public:
  explicit ExactOutputBuffer(int fd) : fd_(fd) {}
  ExactOutputBuffer(const ExactOutputBuffer&) = delete;
  ExactOutputBuffer& operator=(const ExactOutputBuffer&) = delete;
  ~ExactOutputBuffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  int fd_;
  std::string pending_;
};

}  // namespace nox
