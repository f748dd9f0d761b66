// nox.txt: the parse of any text, and the viewer that pages it to a caller
// (Enter at every pause) until the visit ends.
#include <cstdint>

#include "base/door_failure.h"
#include "fuzz/fuzz_support.h"
#include "game/instructions.h"
#include "game/screens.h"
#include "records/player_file.h"
#include "records/player_table.h"
#include "session/guards.h"
#include "session/session_fixture.h"
#include "tests/support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nox;
  fuzz::enterScratchDirectory();
  const std::string text(fuzz::textOf(data, size));
  // Only a quoted field may run over a line end.
  const bool quotes = text.find('"') != std::string::npos;
  for (const InstructionRecord& record : parseInstructions(text)) {
    NOX_FUZZ_CHECK(quotes || record.text.find_first_of("\r\n") == std::string::npos);
    NOX_FUZZ_CHECK(quotes || record.colourCode.find_first_of("\r\n") == std::string::npos);
  }
  testing::writeBytes(std::string(kInstructionsFile), text);
  testing::SessionFixture run;
  testing::FakeRandom random;
  PlayerFile playerFile({}, run.clock);
  PlayerTable table;
  CurrentPlayer player;
  Game game{run.session, playerFile, random, table, player};
  run.remoteCaller();
  run.session.minutesLeft = 60;
  armTimerTrap(run.session);  // the idle timeout ends every wait
  run.console.pressKeys(std::string(64, '\r'));
  try {
    showInstructions(game);
  } catch (const VisitEnded&) {
  }
  return 0;
}
