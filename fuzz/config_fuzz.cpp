// Nox.cfg, BOARD.TXT and the port files from one input: each file present or
// not and its bytes; the port text the drop file would have given. The
// start-up reads them in this order.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <filesystem>
#include <limits>

#include "base/door_failure.h"
#include "door/config.h"
#include "door/drop_file.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/temp_dir.h"

namespace {

void layDown(FuzzedDataProvider& in, const char* name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
  if (in.ConsumeBool()) nox::testing::writeBytes(name, in.ConsumeRandomLengthString(2048));
}

bool in16Bits(int value) {
  return value >= std::numeric_limits<std::int16_t>::min() &&
         value <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nox;
  fuzz::enterScratchDirectory();
  FuzzedDataProvider in(data, size);
  for (const char* name : {"Nox.cfg", "BOARD.TXT", "PORT3.TXT", "PORT4.TXT"}) layDown(in, name);
  DoorState s;
  s.configPath = "Nox.cfg";
  s.portText = in.ConsumeRandomLengthString(16);
  try {
    readConfiguration(s);
    readBoardType(s);
    NOX_FUZZ_CHECK(s.dropLayout == dropLayoutOf(s.bbsType));
    applyPortFiles(s);
  } catch (const DoorFailure& failure) {
    NOX_FUZZ_CHECK(failure.errorNumber == kFileNotFound || failure.errorNumber == kInputPastEnd ||
                   failure.errorNumber == kBadFileName);
    return 0;
  }
  NOX_FUZZ_CHECK(in16Bits(s.portNumber) && in16Bits(s.portIrq));
  return 0;
}
