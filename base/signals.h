#pragma once
// Hang-up and termination signals. SIGHUP and SIGTERM are recorded, never
// acted on inside the handler; the door treats them like a lost line.
#include <csignal>

namespace nox {

// While it lives, SIGHUP and SIGTERM are recorded and SIGPIPE is ignored (a
// caller who has gone shows as a lost carrier). It starts with no signal
// recorded; its end puts the handlers found back and forgets the record. One
// at a time per process: the door holds one for its run.
class HangupSignals {
 public:
  HangupSignals();
  ~HangupSignals();
  HangupSignals(const HangupSignals&) = delete;
  HangupSignals& operator=(const HangupSignals&) = delete;

 private:
  struct sigaction foundHangup_ {};
  struct sigaction foundTerminate_ {};
  struct sigaction foundPipe_ {};
};

// Whether a HangupSignals lives, so SIGPIPE is ignored already.
bool sigpipeIgnored();
// Whether a hang-up or termination signal has been recorded.
bool hangupSignalled();
// Readable once a hang-up signal has arrived, so a wait wakes at once.
int hangupWakeFd();

}  // namespace nox
