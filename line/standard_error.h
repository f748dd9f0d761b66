#pragma once
// Some BBS packages hand a door's standard error to their own log, others
// give it the caller's line like standard output.
namespace nox {

// True when standard error is the same terminal, socket or pipe as standard
// output (the caller's line), or is not open: then nothing may go there.
bool standardErrorIsCallersLine();

}  // namespace nox
