#include "line/exact_output.h"

#include <termios.h>
#include <unistd.h>

#include "files/file_io.h"

namespace nox {
namespace {

// tcsetattr from a background process group stops the process (SIGTTOU);
// a terminal that is not the controlling one has no foreground to ask.
bool mayChangeSettings(int fd) {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground < 0 || foreground == ::getpgrp();
}

}  // namespace

int writeExactly(int fd, std::string_view bytes) {
  termios found{};
  const bool processed =
      ::tcgetattr(fd, &found) == 0 && (found.c_oflag & OPOST) != 0 && mayChangeSettings(fd);
  if (processed) {
    termios plain = found;
    plain.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    (void)retryingOnSignal([&] { return ::tcsetattr(fd, TCSANOW, &plain); });
  }
  const int err = writeAll(fd, bytes);
  if (processed) (void)retryingOnSignal([&] { return ::tcsetattr(fd, TCSANOW, &found); });
  return err;
}

ExactOutputBuffer::int_type ExactOutputBuffer::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
  return traits_type::not_eof(c);
}

std::streamsize ExactOutputBuffer::xsputn(const char* text, std::streamsize count) {
  pending_.append(text, static_cast<std::size_t>(count));
  return count;
}

int ExactOutputBuffer::sync() {
  const int err = pending_.empty() ? 0 : writeExactly(fd_, pending_);
  pending_.clear();
  return err == 0 ? 0 : -1;
}

}  // namespace nox
