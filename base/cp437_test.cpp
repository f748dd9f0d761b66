#include "base/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace nox {
namespace {

TEST(Cp437, KnownGlyphs) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  for (const Case& c :
       {Case{0x00, U' '}, Case{0x01, U'☺'}, Case{0x02, U'☻'}, Case{0x03, U'♥'},
        Case{0x0D, U'♪'}, Case{0x10, U'►'}, Case{0x1D, U'↔'}, Case{0x1F, U'▼'},
        Case{' ', U' '},  Case{'A', U'A'},  Case{'~', U'~'},  Case{0x7F, U'⌂'},
        Case{0x80, U'Ç'}, Case{0x9E, U'₧'}, Case{0xA9, U'⌐'}, Case{0xB0, U'░'},
        Case{0xB3, U'│'}, Case{0xC4, U'─'}, Case{0xC9, U'╔'}, Case{0xDA, U'┌'},
        Case{0xDB, U'█'}, Case{0xDF, U'▀'}, Case{0xE1, U'ß'}, Case{0xE6, U'µ'},
        Case{0xF9, U'∙'}, Case{0xFA, U'·'}, Case{0xFE, U'■'}, Case{0xFF, U'\u00A0'}}) {
    EXPECT_EQ(cp437ToUnicode(c.byte), c.glyph) << int(c.byte);
  }
}

TEST(Cp437, EveryByteButZeroHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char32_t glyph = cp437ToUnicode(byte);
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << b << " repeats";
    // A typed ☺ is byte 1, the same byte the screen draws as ☺.
    EXPECT_EQ(unicodeToCp437(glyph), byte) << b;
  }
}

TEST(Cp437, AsciiIsItselfAndForeignCharactersHaveNoByte) {
  EXPECT_EQ(unicodeToCp437(U'\r'), 13);
  EXPECT_EQ(unicodeToCp437(0x7F), 0x7F);
  EXPECT_EQ(unicodeToCp437(U'z'), 'z');
  for (char32_t foreign : {U'€', U'ş', U'\u00A9', U'\u2603', U'\U0001F600', char32_t{0x110000}}) {
    EXPECT_FALSE(unicodeToCp437(foreign).has_value()) << std::hex << std::uint32_t(foreign);
  }
}

}  // namespace
}  // namespace nox
