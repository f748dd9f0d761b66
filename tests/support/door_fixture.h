#pragma once
// A whole Door over fakes, for tests of the door and of whole runs.
#include "door/door.h"
#include "terminal/terminal_fixture.h"
#include "tests/support/temp_dir.h"

namespace nox::testing {

using DoorFixture = FakeRun<Door>;

}  // namespace nox::testing
