// nox.dat: whatever loads is saved, and what was saved loads back as the
// same table; whatever does not load fails with 62.
#include <cstdint>

#include "base/door_failure.h"
#include "files/text_file.h"
#include "fuzz/fuzz_support.h"
#include "records/player_file_text.h"
#include "records/saving.h"
#include "tests/support/temp_dir.h"

namespace {

bool sameTable(const nox::PlayerTable& a, const nox::PlayerTable& b) {
  if (a.lastSlot != b.lastSlot || a.tableFull != b.tableFull) return false;
  for (int s = 1; s <= a.lastSlot; ++s) {
    const nox::PlayerEntry &x = a.slot(s), &y = b.slot(s);
    if (x.name != y.name || x.lastPlayed != y.lastPlayed || x.score != y.score) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nox;
  fuzz::enterScratchDirectory();
  testing::writeBytes(kPlayerFileName, std::string(fuzz::textOf(data, size)));
  PlayerTable loaded;
  try {
    loaded = readPlayerFile(kPlayerFileName).table;
  } catch (const DoorFailure& failure) {
    NOX_FUZZ_CHECK(failure.errorNumber == kInputPastEnd);
    return 0;
  }
  NOX_FUZZ_CHECK(loaded.lastSlot >= 1 && loaded.lastSlot <= kPlayerSlots);
  replaceFile(kPlayerFileName, playerFileLines(loaded));
  const PlayerFileRead reloaded = readPlayerFile(kPlayerFileName);
  NOX_FUZZ_CHECK(reloaded.repair.empty());
  NOX_FUZZ_CHECK(sameTable(loaded, reloaded.table));
  // Ranking moves rows whole and keeps them all.
  PlayerTable ranked = loaded;
  rankPlayers(ranked);
  NOX_FUZZ_CHECK(ranked.lastSlot == loaded.lastSlot);
  for (int s = 2; s < ranked.lastSlot; ++s) {
    NOX_FUZZ_CHECK(ranked.slot(s).score.value_or(0) >= ranked.slot(s + 1).score.value_or(0));
  }
  return 0;
}
