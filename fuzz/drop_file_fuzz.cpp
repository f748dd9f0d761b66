// One drop-file layout, chosen at build time by the BBS type word that
// selects it (NOX_FUZZ_BBS_TYPE): any bytes either fail with a door error (a
// file cut short, or one refused as not of its layout) or give facts the
// rest of the door can rely on.
#include <cstdint>
#include <limits>

#include "base/door_failure.h"
#include "base/text_rules.h"
#include "door/drop_file.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nox;
  fuzz::enterScratchDirectory();
  testing::writeBytes("drop.file", std::string(fuzz::textOf(data, size)));
  DoorState s;
  setBoardType(s, NOX_FUZZ_BBS_TYPE);
  s.dropFilePath = "drop.file";
  try {
    readDropFile(s);
  } catch (const DoorFailure& failure) {
    // Cut short, or not of its layout: a refusal that tells the caller why.
    NOX_FUZZ_CHECK(failure.errorNumber == kInputPastEnd ||
                   (failure.errorNumber == kBadFileMode && !failure.callerText.empty()));
    return 0;
  }
  NOX_FUZZ_CHECK(s.userName == makeNameSafe(s.userName));
  NOX_FUZZ_CHECK(s.minutesLeft >= std::numeric_limits<std::int16_t>::min() &&
                 s.minutesLeft <= std::numeric_limits<std::int16_t>::max());
  NOX_FUZZ_CHECK(s.graphics == graphicsOf(s.graphicsMode));
  NOX_FUZZ_CHECK(s.graphics != Graphics::other || s.dropLayout == DropLayout::callinfo);
  NOX_FUZZ_CHECK(s.localMode == 0 || s.portText == "0");
  return 0;
}
