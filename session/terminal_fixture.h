#pragma once
// The session fixture's former name, for code not yet moved to it.
#include "session/session_fixture.h"

namespace nox::testing {
using TerminalFixture = SessionFixture;
}  // namespace nox::testing
