#pragma once
// The door's error number a call fails with; 0 when it does not fail.
#include "platform/door_failure.h"

namespace nox::testing {

template <typename F>
int failureOf(F&& f) {
  try {
    f();
  } catch (const DoorFailure& failure) {
    return failure.errorNumber;
  }
  return 0;
}

}  // namespace nox::testing
