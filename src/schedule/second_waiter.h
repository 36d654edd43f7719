// How the scheduler thread sleeps: until just after a second boundary of
// its clock, computed afresh every time so the wake-ups never drift.
#pragma once

#include "common/clock.h"

namespace qom {

class SecondWaiter {
 public:
  virtual ~SecondWaiter() = default;
  // Blocks until just after the next second boundary. False once Stop was
  // called, before or during the wait.
  virtual bool WaitForNextSecond() = 0;
  // Blocks until just after due, a second boundary of the clock (at once
  // when it has passed), or until WakeEarly. It may come back earlier (a
  // waiter that wakes every second does). False once Stop was called.
  virtual bool WaitUntil(const LocalTime& due) { return WaitForNextSecond(); }
  // Any thread. Ends the wait in progress, or the next one when none is in
  // progress, at once: something the wake-up's plan depends on changed.
  virtual void WakeEarly() {}
  // Any thread. Ends a wait in progress and every later one.
  virtual void Stop() = 0;
};

}  // namespace qom
