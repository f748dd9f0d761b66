#include "line/telnet_filter.h"

#include <string>

#include <gtest/gtest.h>

#include "line/enter_filter.h"

namespace nox {
namespace {

using namespace std::string_literals;

template <typename Filter>
std::string pushedWhole(std::string_view in) {
  Filter filter;
  std::string out;
  filter.push(in, out);
  return out;
}

// The same stream cut into two reads at every place gives the same data.
template <typename Filter>
void expectSameAtEveryCut(const std::string& in, const std::string& want) {
  for (std::size_t cut = 0; cut <= in.size(); ++cut) {
    Filter filter;
    std::string out;
    filter.push(std::string_view(in).substr(0, cut), out);
    filter.push(std::string_view(in).substr(cut), out);
    EXPECT_EQ(out, want) << "cut after byte " << cut;
  }
}

struct Case {
  const char* what;
  std::string in;
  std::string data;
};

TEST(TelnetFilterTest, CommandsAreRemovedWholeEvenWhenSplit) {
  const Case cases[] = {
      {"plain data", "abc\r\0"s, "abc\r\0"s},
      {"IAC IAC is one 255",
       "a\xff\xff"
       "b",
       "a\xff"
       "b"},
      {"negotiation",
       "\xff\xfb\x01"
       "x\xff\xfd\x03\xff\xfc\x18\xff\xfe\x1f"
       "y",
       "xy"},
      {"an option byte that looks like IAC",
       "\xff\xfb\xff"
       "z",
       "z"},
      {"subnegotiation with an escaped 255",
       "q\xff\xfa\x18\x00VT\xff\xff"
       "100\xff\xf0r"s,
       "qr"},
      {"two-byte commands",
       "1\xff\xf1"
       "2\xff\xf9"
       "3\xff\xf6",
       "123"},
      {"arrow keys stay data", "\x1b[A", "\x1b[A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pushedWhole<TelnetFilter>(c.in), c.data);
    expectSameAtEveryCut<TelnetFilter>(c.in, c.data);
  }
}

TEST(TelnetFilterTest, ByteByByteAcrossManyPushes) {
  const std::string in =
      "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"
      "ok\xff\xff\xff\xfb\x03!"s;
  TelnetFilter filter;
  std::string out;
  for (char c : in) filter.push(std::string_view(&c, 1), out);
  EXPECT_EQ(out, "ok\xff!");
}

TEST(TelnetFilterTest, EscapeDoublesOnly255) {
  std::string out;
  TelnetFilter::escape("a\xff\xfe\xff\xff"s, out);
  EXPECT_EQ(out, "a\xff\xff\xfe\xff\xff\xff\xff"s);
  std::string back;
  TelnetFilter().push(out, back);
  EXPECT_EQ(back, "a\xff\xfe\xff\xff"s) << "what is escaped reads back as sent";
}

TEST(EnterFilterTest, EveryClientsEnterIsOneCarriageReturnAndDelIsBackspace) {
  const Case cases[] = {
      {"CR", "12\r", "12\r"},
      {"CR LF", "12\r\n", "12\r"},
      {"CR NUL", "12\r\0"s, "12\r"},
      {"lone LF", "12\n", "12\r"},
      {"two Enters", "\r\r\n\n", "\r\r\r"},
      {"NUL not after CR stays", "a\0b"s, "a\0b"s},
      {"DEL",
       "12\x7f"
       "5",
       "12\b5"},
      {"backspace stays", "1\b", "1\b"},
      {"CR then other bytes", "\ry", "\ry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pushedWhole<EnterFilter>(c.in), c.data);
    expectSameAtEveryCut<EnterFilter>(c.in, c.data);
  }
}

}  // namespace
}  // namespace nox
