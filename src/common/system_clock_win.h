// The Windows clock: local time from the system, optionally shifted by a
// fixed offset (tests move "now" next to a minute boundary with it).
#pragma once

#include <cstdint>

#include "common/clock.h"

namespace qom {

class WindowsClock : public Clock {
 public:
  explicit WindowsClock(int64_t offsetMs = 0) : _offsetMs(offsetMs) {}
  LocalTime Now() const override;
  int64_t MonotonicMs() const override;
  int64_t OffsetMs() const { return _offsetMs; }

 private:
  int64_t _offsetMs;
};

}  // namespace qom
