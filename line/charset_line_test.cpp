#include "line/charset_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "tests/support/fakes.h"

namespace nox {
namespace {

using testing::FakeSerial;

TEST(CharsetLine, SendsCodePageBytesAsTheirGlyphsAndControlsAsTheyAre) {
  struct Case {
    std::string cp437, utf8;
  };
  for (const Case& c : {
           Case{"\xC9\xCD\xBB", "╔═╗"},
           Case{"\xB0\xB1\xB2\xDB\xDC\xDF", "░▒▓█▄▀"},
           Case{"J\x94rg \x9C"
                "5",
                "Jörg £5"},
           Case{"\xFF", "\u00A0"},
           // The door's own controls: colour codes, line ends, the erase.
           Case{"\x1b[1;33;40mHi\r\n\b \b\x1b[2J", "\x1b[1;33;40mHi\r\n\b \b\x1b[2J"},
       }) {
    FakeSerial raw;
    CharsetLine line(raw);
    line.serialOpen(1, 0, 0, 0, 0, 3);
    line.setUtf8(true);
    line.serialSend(c.cp437);
    EXPECT_EQ(raw.sent, c.utf8) << c.cp437;
  }
}

// What the door reads from one chunk the caller's UTF-8 terminal sent.
std::string readThrough(CharsetLine& line) {
  std::string got;
  while (line.serialDataWaiting() != 0) got += static_cast<char>(line.serialReadByte());
  return got;
}

TEST(CharsetLine, TypedUtf8BecomesCodePageBytesOrNothing) {
  struct Case {
    std::vector<std::string> arrivals;
    std::string read;  // what the door reads, over all passes
  };
  for (const Case& c : {
           Case{{"y"}, "y"}, Case{{"4\r"}, "4\r"}, Case{{"ä"}, "\x84"}, Case{{"Jörg"}, "J\x94rg"},
           Case{{"\xC3", "\xA4"}, "\x84"},      // split between two reads
           Case{{"\xE2\x95", "\x94"}, "\xC9"},  // ╔ in two pieces
           Case{{"€"}, ""},                     // no such character on the PC
           Case{{"←"}, ""},                     // shares its byte with ESC
           Case{{"\xC0\xAF"}, ""},              // overlong '/'
           Case{{"\xC3y"}, "y"},                // broken sequence, then a letter
           Case{{"\xA4x"}, "x"},                // stray continuation byte
           Case{{"\x1b[A"}, "\x1b[A"},          // a cursor key reaches readInput whole
       }) {
    FakeSerial raw;
    CharsetLine line(raw);
    line.serialOpen(1, 0, 0, 0, 0, 3);
    line.setUtf8(true);
    for (const std::string& a : c.arrivals) raw.arrive(a);
    std::string got;
    for (std::size_t pass = 0; pass <= c.arrivals.size(); ++pass) got += readThrough(line);
    EXPECT_EQ(got, c.read) << c.arrivals.front();
  }
}

TEST(CharsetLine, CodePageLineIsUntouchedBothWays) {
  FakeSerial raw;
  CharsetLine line(raw);
  line.serialOpen(1, 0, 0, 0, 0, 3);
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  line.serialSend(all);
  EXPECT_EQ(raw.sent, all);
  raw.arrive(all);
  EXPECT_EQ(readThrough(line), all);
}

TEST(CharsetLine, FlushForgetsAHalfTypedCharacter) {
  FakeSerial raw;
  CharsetLine line(raw);
  line.serialOpen(1, 0, 0, 0, 0, 3);
  line.setUtf8(true);
  raw.arrive("\xC3");
  EXPECT_EQ(readThrough(line), "");
  line.serialFlushInput();
  raw.arrive("\xA4");
  EXPECT_EQ(readThrough(line), "") << "the continuation byte alone is no character";
}

TEST(CharsetLine, OptionWords) {
  EXPECT_EQ(charsetFromWord("cp437"), Charset::cp437);
  EXPECT_EQ(charsetFromWord("UTF8"), Charset::utf8);
  EXPECT_EQ(charsetFromWord("Detect"), Charset::detect);
  for (const char* bad : {"", "utf", "437", "utf8 ", "latin1"}) {
    EXPECT_FALSE(charsetFromWord(bad).has_value()) << bad;
  }
}

TEST(Utf8, EncodesAndReadsBackEveryLength) {
  for (const char32_t cp : {U'A', U'\u00E9', U'\u2554', U'\U0001F600'}) {
    std::string text;
    appendUtf8(text, cp);
    Utf8Reader reader;
    std::optional<char32_t> got;
    for (const char ch : text) got = reader.push(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(got, cp);
    EXPECT_FALSE(reader.pending());
  }
  Utf8Reader reader;
  for (const char ch : std::string("\xED\xA0\x80")) {  // a surrogate
    EXPECT_FALSE(reader.push(static_cast<std::uint8_t>(ch)).has_value());
  }
}

}  // namespace
}  // namespace nox
