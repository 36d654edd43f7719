// The clock of the running program: local time as GetLocalTime gives it and
// the unbiased interrupt time, optionally moved on by a fixed offset (tests, benchmarks).
#pragma once

#include <cstdint>

#include "common/clock.h"

namespace qom {

class SystemClockWin : public Clock {
 public:
  explicit SystemClockWin(int64_t offsetMs = 0) : _offsetMs(offsetMs) {}

  LocalTime Now() const override;
  int64_t MonotonicMs() const override;

 private:
  int64_t _offsetMs;
};

}  // namespace qom
