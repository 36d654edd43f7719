// The clock the core reads: local wall-clock time and a monotonic counter.
#pragma once

#include <cstdint>

namespace qom {

struct LocalTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
  // Milliseconds on a counter that never jumps with clock changes and does
  // not count the time the machine is suspended.
  virtual int64_t MonotonicMs() const = 0;
};

}  // namespace qom
