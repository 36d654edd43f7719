// The scheduler's sleep on Windows: a waitable timer due just after a
// second boundary of its clock, an event that wakes it early and a stop
// event.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/clock.h"
#include "common/unique_handle_win.h"
#include "schedule/second_waiter.h"

namespace qom {

class WaitableTimerSecondWaiter : public SecondWaiter {
 public:
  // Follows the seconds of clock, whatever offset it carries.
  explicit WaitableTimerSecondWaiter(const Clock& clock);
  WaitableTimerSecondWaiter(const WaitableTimerSecondWaiter&) = delete;
  WaitableTimerSecondWaiter& operator=(const WaitableTimerSecondWaiter&) = delete;

  bool WaitForNextSecond() override;
  bool WaitUntil(const LocalTime& due) override;
  void WakeEarly() override;
  void Stop() override;

 private:
  // Waits untilMs (past the boundary already counted in), a stop or an early wake.
  bool WaitMs(int64_t untilMs);

  const Clock& _clock;
  KernelHandle _timer;
  KernelHandle _stop;  // manual reset: once set, every wait ends at once
  KernelHandle _wake;  // auto reset: ends one wait
};

}  // namespace qom
