// The drawings as they land on the 80-column screen: positions, sizes,
// colours and character sets.
#include <algorithm>
#include <set>
#include <string>

#include "game/game_fixture.h"
#include "game/story_art.h"
#include "game/title_art.h"

namespace nox::testing {
namespace {

constexpr std::uint8_t kRed = 12, kYellow = 14, kWhite = 15;

class ArtTest : public GameTest {
 protected:
  void draw(const DrawingView& drawing) {
    clearLocalWindow(g.session);
    drawRows(g.session, drawing);
  }
  const TextScreen& screen() { return fx.console.screen(); }
  std::uint8_t ch(int r, int c) { return screen().charAt(r, c); }
  std::uint8_t fg(int r, int c) { return screen().attributeAt(r, c) & 0x0F; }
  std::string text(int r, int c, std::size_t n) { return screen().rowText(r).substr(c - 1, n); }
  // Leftmost and rightmost non-blank columns of a row; 0, 0 when it is blank.
  std::pair<int, int> extent(int r) {
    const std::string s = screen().rowText(r);
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {0, 0};
    return {static_cast<int>(first) + 1, static_cast<int>(s.find_last_not_of(' ')) + 1};
  }
  // Every non-blank cell of rows r0..r1 is of this colour and from this set.
  void expectInk(int r0, int r1, std::uint8_t colour, const std::set<std::uint8_t>& allowed) {
    for (int r = r0; r <= r1; ++r) {
      for (int c = 1; c <= kScreenCols; ++c) {
        if (ch(r, c) == ' ') continue;
        EXPECT_EQ(fg(r, c), colour) << "row " << r << " column " << c;
        EXPECT_TRUE(allowed.count(ch(r, c)))
            << "row " << r << " column " << c << " code " << int(ch(r, c));
      }
    }
  }
};

const std::set<std::uint8_t> kDoubleBox = {185, 186, 187, 188, 200, 201, 202, 203, 204, 205, 206};
std::set<std::uint8_t> range(int from, int to) {
  std::set<std::uint8_t> s;
  for (int c = from; c <= to; ++c) s.insert(static_cast<std::uint8_t>(c));
  return s;
}

TEST(Cp437, PcCharactersBecomeTheirCodesOthersAQuestionMark) {
  struct Case {
    std::string_view in;
    std::string out;
  };
  const Case cases[] = {
      {"AZ az 09!", "AZ az 09!"},
      {"═║╔╗╚╝", "\xCD\xBA\xC9\xBB\xC8\xBC"},
      {"─│┌┐└┘┬┴", "\xC4\xB3\xDA\xBF\xC0\xD9\xC2\xC1"},
      {"░▒▓█▄▀·", "\xB0\xB1\xB2\xDB\xDC\xDF\xFA"},
      {"é€", "\x82?"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437(c.in), c.out) << c.in;
}

TEST_F(ArtTest, ColourTitleLetteringAndBar) {
  draw(colourTitleArt());
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(extent(r).first, 22);
    EXPECT_LE(extent(r).second, 54);
  }
  EXPECT_EQ(std::max({extent(1).second, extent(2).second, extent(3).second}), 54);
  expectInk(1, 3, kWhite, kDoubleBox);
  EXPECT_EQ(screen().rowText(4), std::string(80, ' '));
  EXPECT_EQ(text(5, 22, 33),
            std::string(15, '\xDF') + std::string(3, '\xDC') + std::string(15, '\xDF'));
  EXPECT_EQ(text(6, 22, 33), std::string(15, '\xDF') + "   " + std::string(15, '\xDF'));
  EXPECT_EQ(extent(5), std::make_pair(22, 54));
  EXPECT_EQ(extent(6), std::make_pair(22, 54));
  expectInk(5, 6, kRed, {220, 223});
  EXPECT_EQ(colourTitleArt().rows, 7u);
}

TEST_F(ArtTest, MonoTitleIsTheAsteriskBoxAtColumn26) {
  draw(monoTitleArt());
  ASSERT_EQ(monoTitleArt().rows, 8u);
  EXPECT_EQ(row(4), std::string(25, ' ') + "*************************");
  EXPECT_EQ(row(5), std::string(25, ' ') + "*          NOXMAN       *");
  EXPECT_EQ(row(6), std::string(25, ' ') + "*************************");
  for (int r : {1, 2, 3, 7, 8}) EXPECT_EQ(row(r), "");
}

TEST_F(ArtTest, EmblemIsSymmetricWidestInItsMiddleAndCarriesTheName) {
  draw(emblemArt());
  ASSERT_EQ(emblemArt().rows, 17u);
  for (int r = 1; r <= 17; ++r) {
    SCOPED_TRACE(r);
    const auto [left, right] = extent(r);
    EXPECT_GE(left, 7);
    EXPECT_LE(right, 73);
    EXPECT_EQ(left + right, 80) << "centred on column 40";
    if (r == 9) continue;
    for (int c = 1; c <= 80; ++c) {
      if (c < 80) {
        EXPECT_EQ(ch(r, c), ch(r, 80 - c)) << "column " << c;
      }
    }
    const int width = right - left + 1;
    if (r >= 8 && r <= 10) {
      EXPECT_EQ(width, 67);
    } else {
      EXPECT_LT(width, 67);
    }
  }
  EXPECT_EQ(text(9, 7, 25), std::string(25, '*'));
  EXPECT_EQ(text(9, 32, 3), "   ");
  EXPECT_EQ(text(9, 35, 10), "< NOXMAN >");
  EXPECT_EQ(text(9, 45, 4), "    ");
  EXPECT_EQ(text(9, 49, 25), std::string(25, '*'));
  for (int c = 35; c <= 44; ++c) {
    if (ch(9, c) != ' ') {
      EXPECT_EQ(fg(9, c), kWhite);
    }
  }
  expectInk(1, 8, kYellow, {'*'});
  expectInk(10, 17, kYellow, {'*'});
  // Two ears on top, one point below.
  EXPECT_EQ(extent(17).second - extent(17).first, 2);
  EXPECT_EQ(text(1, 36, 9), std::string(9, ' '));
}

TEST_F(ArtTest, MainMenuFrameAndEntries) {
  draw(mainMenuArt());
  ASSERT_EQ(mainMenuArt().rows, 12u);
  const std::string full(1, '\xDB'), top(1, '\xDF');
  auto pad = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
  EXPECT_EQ(row(1), pad(24) + full + std::string(24, '\xDF') + full);
  EXPECT_EQ(row(2), pad(24) + full + pad(9) + "NOXMAN" + pad(9) + full);
  EXPECT_EQ(row(3), pad(13) + full + std::string(11, '\xDF') + pad(8) + "Main Menu" + pad(7) +
                        std::string(11, '\xDF') + full);
  EXPECT_EQ(row(4), pad(13) + full + pad(14) + std::string(18, '_') + pad(14) + full);
  EXPECT_EQ(row(6), pad(13) + full + pad(13) + "1. Play NOXMAN" + pad(19) + full);
  EXPECT_EQ(row(7), pad(13) + full + pad(13) + "2. View Scores" + pad(19) + full);
  EXPECT_EQ(row(8), pad(13) + full + pad(13) + "3. Read Instructions" + pad(13) + full);
  EXPECT_EQ(row(9), pad(13) + full + pad(13) + "4. Exit Game" + pad(21) + full);
  for (int r : {5, 10, 11}) EXPECT_EQ(row(r), pad(13) + full + pad(46) + full);
  EXPECT_EQ(row(12), pad(13) + std::string(48, '\xDF'));
  for (int r = 1; r <= 12; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const auto code = ch(r, c);
      if (code == 219 || code == 223) {
        EXPECT_EQ(fg(r, c), kRed);
      }
      if (code != ' ' && code != 219 && code != 223) {
        EXPECT_EQ(fg(r, c), kWhite);
      }
    }
  }
}

TEST_F(ArtTest, KapowFrameHoldsTheLettering) {
  draw(kapowArt());
  ASSERT_EQ(kapowArt().rows, 6u);
  EXPECT_EQ(row(1), std::string(23, ' ') + std::string(32, '\xB1'));
  EXPECT_EQ(row(6), row(1));
  EXPECT_EQ(row(2), std::string(23, ' ') + "\xB1" + std::string(30, ' ') + "\xB1");
  int right = 0;
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(ch(r, 24), 177);
    EXPECT_EQ(ch(r, 55), 177);
    EXPECT_EQ(text(r, 25, 2), "  ");
    EXPECT_NE(ch(r, 27), ' ');
    for (int c = 27; c <= 54; ++c) {
      if (ch(r, c) == ' ') continue;
      EXPECT_LE(c, 51);
      right = std::max(right, c);
      EXPECT_EQ(fg(r, c), kWhite);
      EXPECT_TRUE(kDoubleBox.count(ch(r, c))) << r << "," << c;
    }
  }
  EXPECT_EQ(right, 51) << "25 columns from 27";
  for (int r : {1, 2, 6}) EXPECT_EQ(fg(r, 24), kRed);
}

TEST_F(ArtTest, ComputerLetteringBoxesCablesAndDials) {
  draw(computerArt());
  ASSERT_EQ(computerArt().rows, 19u);
  int right = 0;
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(extent(r).first, 18);
    right = std::max(right, extent(r).second);
    // The six blanks between the two words.
    EXPECT_EQ(text(r, 29, 6), "      ");
  }
  EXPECT_EQ(right, 65);
  expectInk(1, 3, kRed, kDoubleBox);
  EXPECT_EQ(row(4), std::string(17, ' ') + std::string(48, '\xDF'));
  EXPECT_EQ(fg(4, 18), kWhite);
  // The upper box.
  EXPECT_EQ(text(5, 26, 30), "\xDA" + std::string(28, '\xC4') + "\xBF");
  for (int r = 6; r <= 12; ++r) {
    EXPECT_EQ(ch(r, 26), 179);
    EXPECT_EQ(ch(r, 55), 179);
  }
  EXPECT_EQ(text(6, 29, 23), "1.  Jest with the Joker");
  EXPECT_EQ(text(10, 29, 17), "2.  Change to Ned");
  EXPECT_EQ(text(11, 33, 19), "Farrow (QUITS GAME)");
  for (int r : {7, 8, 9, 12}) EXPECT_EQ(text(r, 27, 28), std::string(28, ' '));
  EXPECT_EQ(text(13, 26, 30),
            "\xC0" + std::string(12, '\xC4') + "\xC2\xC4\xC2" + std::string(13, '\xC4') + "\xD9");
  // The lower box and the cables.
  EXPECT_EQ(text(14, 23, 37),
            "\xC9" + std::string(15, '\xCD') + "\xC1\xC4\xC1" + std::string(17, '\xCD') + "\xBB");
  for (int r = 15; r <= 18; ++r) {
    EXPECT_EQ(ch(r, 23), 186);
    EXPECT_EQ(ch(r, 59), 186);
  }
  const std::string dial = "\xC4\xC4\xC4\xBA\xC4\xC4\xC4";
  EXPECT_EQ(text(16, 29, 24), dial + std::string(10, ' ') + dial);
  EXPECT_EQ(fg(16, 29), kWhite);
  EXPECT_EQ(text(19, 23, 37), "\xC8" + std::string(35, '\xCD') + "\xBC");
  for (int r = 5; r <= 19; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (ch(r, c) == ' ') continue;
      const bool picture = ch(r, c) >= 179 && ch(r, c) <= 218;
      if (picture && !(r == 16 && c >= 29 && c <= 52)) {
        EXPECT_EQ(fg(r, c), kYellow);
      }
      if (!picture) {
        EXPECT_EQ(fg(r, c), kWhite);
      }
    }
  }
}

TEST_F(ArtTest, SkylineUnderTheSkyAndTheSignOnTheStoryBox) {
  draw(skylineArt());
  drawRows(g.session, storyBoxArt());
  ASSERT_EQ(skylineArt().rows, 10u);
  ASSERT_EQ(storyBoxArt().rows, 10u);
  for (int r = 1; r <= 20; ++r) {
    if (extent(r).first == 0) continue;
    EXPECT_GE(extent(r).first, 5);
    EXPECT_LE(extent(r).second, 75);
  }
  // The sky.
  EXPECT_EQ(ch(1, 5), 201);
  EXPECT_EQ(ch(1, 75), 187);
  EXPECT_EQ(ch(1, 8), ':');
  EXPECT_EQ(fg(1, 8), kYellow);
  for (int r : {2, 3}) {
    EXPECT_EQ(ch(r, 5), 186);
    EXPECT_EQ(ch(r, 75), 186);
    EXPECT_EQ(fg(r, 5), kRed);
  }
  EXPECT_EQ(ch(4, 5), 200);
  EXPECT_EQ(ch(4, 75), 188);
  EXPECT_EQ(text(2, 31, 17), "GOTHAM CITY 1989!");
  EXPECT_EQ(fg(2, 31), kWhite);
  // Towers stand on lines 3 to 10 and break through the sky's edge.
  int broken = 0;
  for (int c = 6; c <= 74; ++c) {
    if (ch(4, c) != 205) ++broken;
    if (ch(3, c) != ' ') {
      EXPECT_EQ(fg(3, c), kYellow);
    }
  }
  EXPECT_GT(broken, 0);
  const std::set<std::uint8_t> buildings = [] {
    auto s = range(179, 218);
    s.insert(250);
    return s;
  }();
  for (int r = 3; r <= 10; ++r) {
    for (int c = 6; c <= 74; ++c) {
      if (ch(r, c) != ' ' && fg(r, c) == kYellow) {
        EXPECT_TRUE(buildings.count(ch(r, c)));
      }
    }
  }
  // Every tower and house stands: its corners and walls go on down to line 10.
  const std::set<std::uint8_t> below = {179, 180, 195, 197, 191, 218, 217, 192, 193, 194};
  for (int r = 3; r <= 9; ++r) {
    for (int c = 6; c <= 74; ++c) {
      const auto code = ch(r, c);
      if (fg(r, c) != kYellow || !(code == 179 || code == 191 || code == 218)) continue;
      if (fg(r + 1, c) != kYellow) continue;  // hidden behind the sign
      EXPECT_TRUE(below.count(ch(r + 1, c))) << "nothing under row " << r << " column " << c;
    }
  }
  // The sign, standing on the story box.
  EXPECT_EQ(text(9, 29, 23), "\xC9" + std::string(21, '\xCD') + "\xBB");
  EXPECT_EQ(ch(10, 29), 186);
  EXPECT_EQ(ch(10, 51), 186);
  EXPECT_EQ(text(10, 30, 21), "  OFFICIAL NOX CITY  ");
  EXPECT_EQ(fg(10, 32), kRed);
  EXPECT_EQ(fg(9, 29), kWhite);
  // The story box.
  EXPECT_EQ(text(11, 5, 71), "\xC9" + std::string(23, '\xCD') + "\xCA" + std::string(21, '\xCD') +
                                 "\xCA" + std::string(23, '\xCD') + "\xBB");
  EXPECT_EQ(text(12, 29, 24), "JOUSTING WITH THE JOKER!");
  EXPECT_EQ(fg(12, 29), kRed);
  EXPECT_EQ(text(13, 29, 24), std::string(24, '\xC4'));
  EXPECT_EQ(fg(13, 29), kWhite);
  for (int r = 12; r <= 19; ++r) {
    EXPECT_EQ(ch(r, 5), 186);
    EXPECT_EQ(ch(r, 75), 186);
  }
  for (int r = 14; r <= 19; ++r) {
    EXPECT_EQ(text(r, 6, 1), " ");
    EXPECT_NE(ch(r, 7), ' ');
    EXPECT_EQ(text(r, 74, 1), " ") << "story lines are at most 67 characters";
  }
  EXPECT_EQ(text(14, 7, 65), "The Caped Crusader with his trusty pal Robin have received a call");
  EXPECT_EQ(text(15, 7, 17), "on the Nox Phone!");
  EXPECT_EQ(text(16, 7, 58), "Holy Crime Wave NOXMAN! The Joker has escaped from prison!");
  EXPECT_EQ(text(20, 5, 71), "\xC8" + std::string(69, '\xCD') + "\xBC");
}

}  // namespace
}  // namespace nox::testing
