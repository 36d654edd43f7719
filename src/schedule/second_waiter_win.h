// The scheduler's sleep on Windows: a waitable timer due just after the next
// second boundary of its clock, and a stop event.
#pragma once

#include <windows.h>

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
  void Stop() override;

 private:
  const Clock& _clock;
  KernelHandle _timer;
  KernelHandle _stop;  // manual reset: once set, every wait ends at once
};

}  // namespace qom
