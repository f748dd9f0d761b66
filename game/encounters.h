#pragma once
// The forty encounter intros and the action menu's key table.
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

}  // namespace nox
