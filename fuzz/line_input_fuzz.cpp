// The reads over a caller's line and the local keyboard: the input says, chunk
// by chunk, who types what, and which answers are read in single-key mode and
// which as lines; the line may carry UTF-8. The answer is in capitals, starts
// as an accepted chunk does and is never longer than a line may be.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "session/guards.h"
#include "session/input.h"
#include "session/session_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nox;
  FuzzedDataProvider in(data, size);
  testing::SessionFixture run;
  run.remoteCaller(in.ConsumeBool());
  run.session.callerLine.setUtf8(in.ConsumeBool());
  run.session.minutesLeft = 60;
  armTimerTrap(run.session);  // the idle timeout ends every wait
  while (in.remaining_bytes() > 0) {
    std::string chunk = in.ConsumeRandomLengthString(16);
    if (in.ConsumeBool()) {
      run.serial.arrive(std::move(chunk));
    } else {
      run.console.pressChunk(std::move(chunk));
    }
  }
  const std::uint32_t modes = size > 0 ? data[0] : 0;
  try {
    for (int answer = 0; answer < 64; ++answer) {
      const bool singleKey = (modes >> (answer % 8) & 1) != 0;
      const std::string got =
          singleKey ? readKey(run.session).text : readLine(run.session, kMaxInputLine);
      NOX_FUZZ_CHECK(got.size() <= kMaxInputLine);
      // An accepted chunk starts with byte 31 (when more follows) to 126.
      NOX_FUZZ_CHECK(got.empty() || (got[0] >= 31 && got[0] <= 126));
      for (char c : got) NOX_FUZZ_CHECK(c < 'a' || c > 'z');
    }
  } catch (const VisitEnded&) {
  }
  return 0;
}
