// The clock of the running program: local time as GetLocalTime gives it and
// the unbiased interrupt time, optionally moved on by a fixed offset (tests, benchmarks).
#pragma once

#include <cstdint>

#include "common/clock.h"

namespace qom {

class WindowsClock : public Clock {
 public:
  explicit WindowsClock(int64_t offsetMs = 0) : _offsetMs(offsetMs) {}

  LocalTime Now() const override;
  int64_t MonotonicMs() const override;
  // A waiter that follows this clock's seconds needs the offset too.
  int64_t OffsetMs() const { return _offsetMs; }

 private:
  int64_t _offsetMs;
};

}  // namespace qom
