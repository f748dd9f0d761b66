#include "game/story_art.h"

namespace nox {

namespace {

using namespace paint;

constexpr auto kKapow = drawing([] {
  return std::array{
      line({at(24, red("▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒"))}),
      line({at(24, red("▒")), at(55, red("▒"))}),
      line({at(24, red("▒")), at(27, white("║ ╔╝ ╔══╗ ╔══╗ ╔══╗ ║ ║ ║")), at(55, red("▒"))}),
      line({at(24, red("▒")), at(27, white("╠═╣  ╠══╣ ╠══╝ ║  ║ ║ ║ ║")), at(55, red("▒"))}),
      line({at(24, red("▒")), at(27, white("║ ╚╗ ║  ║ ║    ╚══╝ ╚═╩═╝")), at(55, red("▒"))}),
      line({at(24, red("▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒"))}),
  };
});

constexpr auto kIntroText = drawing([] {
  return std::array{
      line({}),
      line({}),
      line({at(31, white("HOLY COW NOXMAN!"))}),
      line({}),
      line({at(24, white("THE JOKER HAS ESCAPED AND IS ON"))}),
      line({at(24, white("THE LOOSE AGAIN IN GOTHAM CITY!"))}),
      line({}),
      line({}),
      line({}),
      line({at(17, white("(Don't touch that dial! Keep your Noxmodems)"))}),
      line({at(17, white("(tuned for another episode of NOXMAN!!!!!! )"))}),
      line({}),
      line({}),
  };
});

constexpr auto kComputer = drawing([] {
  return std::array{
      line({at(18, red("╔╗║ ╔═╗ ╚╦╝      ╔══ ╔═╗ ╔╦╗ ╔═╗ ║ ║ ═╦═ ╔══ ╔═╗"))}),
      line({at(18, red("║║║ ║ ║  ╬       ║   ║ ║ ║║║ ╠═╝ ║ ║  ║  ╠═  ╠╦╝"))}),
      line({at(18, red("║╚╝ ╚═╝ ╔╩╗      ╚══ ╚═╝ ║ ║ ║   ╚═╝  ║  ╚══ ║╚╗"))}),
      line({at(18, white("▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀"))}),
      line({at(26, yellow("┌────────────────────────────┐"))}),
      line({at(26, yellow("│")), at(29, white("1.  Jest with the Joker")), at(55, yellow("│"))}),
      line({at(26, yellow("│                            │"))}),
      line({at(26, yellow("│                            │"))}),
      line({at(26, yellow("│                            │"))}),
      line({at(26, yellow("│")), at(29, white("2.  Change to Ned")), at(55, yellow("│"))}),
      line({at(26, yellow("│")), at(33, white("Farrow (QUITS GAME)")), at(55, yellow("│"))}),
      line({at(26, yellow("│                            │"))}),
      line({at(26, yellow("└────────────┬─┬─────────────┘"))}),
      line({at(23, yellow("╔═══════════════┴─┴═════════════════╗"))}),
      line({at(23, yellow("║                                   ║"))}),
      line({at(23, yellow("║")), at(29, white("───║───          ───║───")), at(59, yellow("║"))}),
      line({at(23, yellow("║                                   ║"))}),
      line({at(23, yellow("║                                   ║"))}),
      line({at(23, yellow("╚═══════════════════════════════════╝"))}),
  };
});

constexpr auto kSkyline = drawing([] {
  return std::array{
      line({at(5, red("╔══")), yellow(":"),
            red("══════════════════════════════════════════════════════════════════╗")}),
      line({at(5, red("║")), at(31, white("GOTHAM CITY 1989!")), at(75, red("║"))}),
      line({at(5, red("║")), at(13, yellow("┌─┐")), at(62, yellow("┌──┐")), at(75, red("║"))}),
      line({at(5, red("╚═══════")), yellow("│ │"),
            red("══════════════════════════════════════════════"), yellow("│· │"),
            red("═════════╝")}),
      line({at(13, yellow("│·│  ┌───┐          ┌────┐            ┌─┐        │ ·│"))}),
      line({at(7, yellow("┌──┐  │ │  │· ·│      ┌─┐ │ · ·│      ┌───┐ │ │        │· │ ┌──┐"))}),
      line({at(7, yellow("│· │  │·│  │ · │ ┌──┐ │·│ │· · │ ┌──┐ │· ·│ │·│ ┌───┐  │ ·│ │· │"))}),
      line({at(7, yellow("│ ·│  │ │  │· ·│ │· │ │ │ │ · ·│ │· │ │ · │ │ │ │ · │  │· │ │ ·│┌──┐"))}),
      line({at(7, yellow("│· │  │·│  │ · │ │ ·│")), at(29, white("╔═════════════════════╗")),
            yellow("·│ │· ·│  │ ·│ │· ││· │")}),
      line({at(7, yellow("│ ·│  │ │  │· ·│ │· │")), at(29, white("║")),
            at(32, red("OFFICIAL NOX CITY")), at(51, white("║")),
            at(53, yellow("│ │ · │  │· │ │ ·││ ·│"))}),
  };
});

constexpr auto kStoryBox = drawing([] {
  return std::array{
      line({at(5,
               white("╔═══════════════════════╩═════════════════════╩═══════════════════════╗"))}),
      line({at(5, white("║")), at(29, red("JOUSTING WITH THE JOKER!")), at(75, white("║"))}),
      line({at(5, white("║")), at(29, white("────────────────────────")), at(75, white("║"))}),
      line({at(5, white("║")),
            at(7, cyan("The Caped Crusader with his trusty pal Robin have received a call")),
            at(75, white("║"))}),
      line({at(5, white("║")), at(7, cyan("on the Nox Phone!")), at(75, white("║"))}),
      line({at(5, white("║")),
            at(7, cyan("Holy Crime Wave NOXMAN! The Joker has escaped from prison!")),
            at(75, white("║"))}),
      line({at(5, white("║")), at(7, cyan("Robin: Holy Hot Line, NOXMAN! What shall we do?")),
            at(75, white("║"))}),
      line({at(5, white("║")),
            at(7, cyan("NOXMAN: Whatever we do, old chum, we had better do it fast!")),
            at(75, white("║"))}),
      line({at(5, white("║")),
            at(7, cyan("And what will the Dynamic Duo do now? Stay tuned, Nox fans!")),
            at(75, white("║"))}),
      line({at(5,
               white("╚═════════════════════════════════════════════════════════════════════╝"))}),
  };
});

}  // namespace

DrawingView kapowArt() {
  return kKapow;
}
DrawingView introTextArt() {
  return kIntroText;
}
DrawingView computerArt() {
  return kComputer;
}
DrawingView skylineArt() {
  return kSkyline;
}
DrawingView storyBoxArt() {
  return kStoryBox;
}

}  // namespace nox
