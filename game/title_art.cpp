#include "game/title_art.h"

namespace nox {

namespace {

using namespace paint;

constexpr auto kColourTitle = drawing([] {
  return std::array{
      line({at(22, white("╔╗ ║  ╔══╗  ╚╗╔╝ ╔╗╔╗  ╔══╗  ╔╗ ║"))}),
      line({at(22, white("║╚╗║  ║  ║   ╠╣  ║╚╝║  ╠══╣  ║╚╗║"))}),
      line({at(22, white("║ ╚╝  ╚══╝  ╔╝╚╗ ╩  ╩  ╩  ╩  ║ ╚╝"))}),
      line({plain("   ")}),
      line({at(22, red("▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▄▄▄▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀"))}),
      line({at(22, red("▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀   ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀"))}),
      line({}),
  };
});

constexpr auto kMonoTitle = drawing([] {
  return std::array{
      line({}),
      line({}),
      line({}),
      line({at(26, plain("*************************"))}),
      line({at(26, plain("*          NOXMAN       *"))}),
      line({at(26, plain("*************************"))}),
      line({}),
      line({}),
  };
});

constexpr auto kEmblem = drawing([] {
  return std::array{
      line({at(35, yellow("*         *"))}),
      line({at(35, yellow("**       **"))}),
      line({at(14, yellow("*                    ***     ***                    *"))}),
      line({at(12, yellow("****                  *************                  ****"))}),
      line({at(10, yellow("*********              ***************              *********"))}),
      line({at(9, yellow("**************        *******************        **************"))}),
      line({at(8, yellow("*****************************************************************"))}),
      line({at(7, yellow("*******************************************************************"))}),
      line({at(7, yellow("*************************")), at(35, white("< NOXMAN >")),
            at(49, yellow("*************************"))}),
      line({at(7, yellow("*******************************************************************"))}),
      line({at(9, yellow("***************************************************************"))}),
      line({at(11, yellow("********   *************************************   ********"))}),
      line({at(13, yellow("***         *******************************         ***"))}),
      line({at(14, yellow("*             *************************             *"))}),
      line({at(32, yellow("*****************"))}),
      line({at(35, yellow("***********"))}),
      line({at(39, yellow("***"))}),
  };
});

constexpr auto kMainMenu = drawing([] {
  return std::array{
      line({at(25, red("█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█"))}),
      line({at(25, red("█")), at(35, white("NOXMAN")), at(50, red("█"))}),
      line({at(14, red("█▀▀▀▀▀▀▀▀▀▀▀")), at(34, white("Main Menu")), at(50, red("▀▀▀▀▀▀▀▀▀▀▀█"))}),
      line({at(14, red("█")), at(29, white("__________________")), at(61, red("█"))}),
      line({at(14, red("█")), at(61, red("█"))}),
      line({at(14, red("█")), at(28, white("1. Play NOXMAN")), at(61, red("█"))}),
      line({at(14, red("█")), at(28, white("2. View Scores")), at(61, red("█"))}),
      line({at(14, red("█")), at(28, white("3. Read Instructions")), at(61, red("█"))}),
      line({at(14, red("█")), at(28, white("4. Exit Game")), at(61, red("█"))}),
      line({at(14, red("█")), at(61, red("█"))}),
      line({at(14, red("█")), at(61, red("█"))}),
      line({at(14, red("▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀"))}),
  };
});

}  // namespace

DrawingView colourTitleArt() {
  return kColourTitle;
}
DrawingView monoTitleArt() {
  return kMonoTitle;
}
DrawingView emblemArt() {
  return kEmblem;
}
DrawingView mainMenuArt() {
  return kMainMenu;
}

}  // namespace nox
