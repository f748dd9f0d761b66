#include "game/encounters.h"

#include "base/random.h"
#include "base/text_rules.h"
#include "game/outcomes.h"
#include "game/wager.h"
#include "records/player_table.h"
#include "session/input.h"
#include "session/screen_text.h"
#include "session/session.h"

namespace nox {

namespace {

using namespace paint;

constexpr std::array<std::string_view, kEncounterCount> kIntros = {
    "Look out NOXMAN! The Joker is aiming a giant squirt gun at you!",
    "The Joker has planted a laughing gas bomb under City Hall!",
    "Holy Getaway NOXMAN! The Joker just sped off in his purple car!",
    "The Joker zooms past on a rocket powered skateboard!",
    "NOXMAN! The Joker has kidnapped the mayor's prize poodle!",
    "The Joker takes off from a rooftop in a stolen jet!",
    "Duck NOXMAN! He is throwing exploding cream pies!",
    "There he goes Robin, lets chase that dastardly villan!",
    "The Joker laughs at you from the top of the Gotham clock tower!",
    "Holy Dynamite NOXMAN! He has wired the Nox Cave with explosives!",
    "The Joker aims his electric joy buzzer cannon right at you!",
    "NOXMAN, the Joker has tied the police chief to a train track!",
    "A giant jack-in-the-box pops open and the Joker leaps out!",
    "The Joker sneers: You'll never catch me, you caped clown!",
    "Holy Toxic Fumes NOXMAN! He is spraying laughing gas on the crowd!",
    "The Joker escapes down the river on a water scooter!",
    "Watch out NOXMAN! That flower on his lapel squirts acid!",
    "The Joker confronts you in a dark Gotham alley!",
    "The Joker has kidnapped Robin's piano teacher!",
    "Holy Time Bomb NOXMAN! It is ticking inside that birthday cake!",
    "The Joker hurls a bowling ball bomb down Main Street!",
    "NOXMAN! He is getting away in a hot air balloon!",
    "The Joker pulls a rubber chicken cannon out of his coat!",
    "The Joker shouts: Catch me if you can, NOXMAN!",
    "Holy Rollers NOXMAN! He is fleeing on roller skates!",
    "The Joker has stolen the crown jewels from the Gotham museum!",
    "Look up NOXMAN! He is dropping water balloons from a blimp!",
    "The Joker is aiming a ray gun that turns heroes into toads!",
    "The Joker has rigged the Gotham bank vault to explode!",
    "NOXMAN, the Joker is racing for the state line in a dump truck!",
    "The Joker aims his trick cane at you and pulls the trigger!",
    "Holy Hostage NOXMAN! He has snatched the Gotham beauty queen!",
    "The Joker roars away on a purple motorcycle with a sidecar!",
    "The Joker tosses a handful of exploding joke marbles!",
    "Careful NOXMAN! He has a boxing glove on a very long spring!",
    "The Joker jeers: Your Noxmobile is a tin can, NOXMAN!",
    "NOXMAN! The Joker has hijacked the Gotham ice cream truck!",
    "The Joker lights the fuse on a giant firecracker!",
    "Holy Smokescreen NOXMAN! He just vanished in a puff of purple!",
    "The Joker blasts off in a rocket from the city dump!",
};

constexpr std::array<MenuKey, 10> kMenuKeys = {{
    {'Q', MenuChoice::quit, {}},
    {'G', MenuChoice::action, ActionKind::getInNoxmobile},
    {'Y', MenuChoice::score, {}},
    {'S', MenuChoice::action, ActionKind::sendInRobin},
    {'C', MenuChoice::action, ActionKind::climbWall},
    {'N', MenuChoice::action, ActionKind::noxCopter},
    {'F', MenuChoice::action, ActionKind::fightWithNoxfists},
    {'W', MenuChoice::wager, {}},
    {'P', MenuChoice::action, ActionKind::pursueOnNoxfoot},
    {'U', MenuChoice::action, ActionKind::useNoxBazooka},
}};

constexpr std::string_view kRule =
    "_____________________________________________________________________________";
static_assert(kRule.size() == 77);

constexpr auto kMenuLines = drawing([] {
  return std::array{
      line({white("  ("), red("G"), white(")et in Noxmobile  ("), red("Y"), white(")our Score  ("),
            red("S"), white(")end in Robin "), white(" ("), red("C"), white(")limb Wall")}),
      line({white("  ("), red("N"), white(")ox Copter ("), red("F"), white(")ight with Noxfists ("),
            red("Q"), white(")uit to main Noxmenu"), white(" ("), red("W"),
            white(")ager Noxbucks")}),
      line({white("  ("), red("P"), white(")ersue on Noxfoot ("), red("U"),
            white(")se Nox Bazooka")}),
  };
});

const MenuKey* findMenuKey(const std::string& answer) {
  if (answer.size() != 1) return nullptr;
  for (const MenuKey& entry : kMenuKeys) {
    if (entry.key == answer[0]) return &entry;
  }
  return nullptr;
}

void drawActionMenu(Session& s) {
  sendLineIn(s, Colour::white, kRule);
  sendLine(s);
  drawRows(s, kMenuLines);
  send(s, Colour::white, "   ? ");
}

}  // namespace

std::span<const std::string_view, kEncounterCount> encounterIntros() {
  return kIntros;
}

std::span<const MenuKey> actionMenuKeys() {
  return kMenuKeys;
}

Step nextEncounter(Game& g) {
  clearBoth(g.session);
  sendLineIn(g.session, Colour::white, kRule);
  const int n = randomPick(g.random, static_cast<int>(kEncounterCount));
  sendLine(g.session);
  sendLineIn(g.session, Colour::cyan, kIntros[static_cast<std::size_t>(n - 1)]);
  return Step::actionMenu;
}

Step actionMenu(Game& g) {
  for (;;) {
    drawActionMenu(g.session);
    const MenuKey* entry = findMenuKey(readKey(g.session).text);
    if (entry == nullptr) {
      sendLineIn(g.session, Colour::white, "Not a proper selection! Try again!");
      continue;
    }
    switch (entry->choice) {
      case MenuChoice::quit:
        return Step::computerMenu;
      case MenuChoice::score:
        showScore(g);
        continue;
      case MenuChoice::wager:
        return wager(g);
      case MenuChoice::action:
        return runAction(g, entry->kind);
    }
  }
}

void showScore(Game& g) {
  sendLine(g.session);
  send(g.session, Colour::yellow, "Your Noxscore is: ");
  send(g.session, Colour::red, "$");
  sendLineIn(g.session, Colour::red, numberText(g.player.score));
}

}  // namespace nox
