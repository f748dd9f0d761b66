#include "line/telnet_filter.h"

namespace nox {
namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
constexpr unsigned char kWill = 251;  // WILL, WONT, DO, DONT: 251 to 254

}  // namespace

void TelnetFilter::push(std::string_view in, std::string& out) {
  for (char c : in) {
    const auto b = static_cast<unsigned char>(c);
    switch (state_) {
      case State::data:
        if (b == kIac) {
          state_ = State::command;
        } else {
          out += c;
        }
        break;
      case State::command:
        if (b == kIac) {
          out += c;
          state_ = State::data;
        } else if (b == kSb) {
          state_ = State::sub;
        } else if (b >= kWill) {
          state_ = State::option;
        } else {
          state_ = State::data;  // NOP, GA, AYT and the like carry no data
        }
        break;
      case State::option:
        state_ = State::data;
        break;
      case State::sub:
        if (b == kIac) state_ = State::subCommand;
        break;
      case State::subCommand:
        // IAC SE ends it; IAC IAC is a data byte of the subnegotiation.
        state_ = b == kSe ? State::data : State::sub;
        break;
    }
  }
}

void TelnetFilter::escape(std::string_view data, std::string& out) {
  for (char c : data) {
    out += c;
    if (static_cast<unsigned char>(c) == kIac) out += c;
  }
}

}  // namespace nox
