#pragma once
// The encounter loop: a new encounter, the action menu and its key table,
// the score, and the forty encounter intros.
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "game/screens.h"

namespace nox {

inline constexpr std::size_t kEncounterCount = 40;
std::span<const std::string_view, kEncounterCount> encounterIntros();

// What a key of the action menu leads to.
enum class MenuChoice { quit, action, score, wager };
struct MenuKey {
  char key;
  MenuChoice choice;
  ActionKind kind;  // only for MenuChoice::action
};
// The keys in the order the answer is compared with them.
std::span<const MenuKey> actionMenuKeys();

Step nextEncounter(Game& g);
Step actionMenu(Game& g);
void showScore(Game& g);

}  // namespace nox
