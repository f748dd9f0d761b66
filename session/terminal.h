#pragma once
// The session's former name, for code not yet moved to it (records/).
#include "session/session.h"

namespace nox {
using Terminal = Session;
}  // namespace nox
