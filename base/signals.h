#pragma once
// Hang-up and termination signals. SIGHUP and SIGTERM are recorded, never
// acted on inside the handler; the door treats them like a lost line.
namespace nox {

void installHangupHandlers();
bool hangupSignalled();
// Readable once a hang-up signal has arrived, so a wait wakes at once.
int hangupWakeFd();
// Tests only: forget an earlier signal.
void resetHangupForTests();

}  // namespace nox
