#pragma once
// The failure a call throws, or its error number; number 0 when it does not
// fail.
#include "base/door_failure.h"

namespace nox::testing {

template <typename F>
DoorFailure failureFrom(F&& f) {
  try {
    f();
  } catch (const DoorFailure& failure) {
    return failure;
  }
  return DoorFailure(0);
}

template <typename F>
int failureOf(F&& f) {
  return failureFrom(f).errorNumber;
}

}  // namespace nox::testing
