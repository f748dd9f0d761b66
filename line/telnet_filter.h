#pragma once
// The telnet data stream of a socket line, as a pure transformation: bytes
// from the caller in, data bytes out. IAC IAC is one byte 255; option
// negotiation (WILL, WONT, DO, DONT and their option) and subnegotiation
// (SB ... IAC SE) are removed whole; so are the other two-byte commands.
// A command split across pushes is still removed: the state carries over.
#include <string>
#include <string_view>

namespace nox {

class TelnetFilter {
 public:
  // Appends the data bytes of in to out.
  void push(std::string_view in, std::string& out);
  // Appends data to out with every byte 255 doubled, as the caller's side expects.
  static void escape(std::string_view data, std::string& out);

 private:
  enum class State { data, command, option, sub, subCommand };
  State state_ = State::data;
};

}  // namespace nox
