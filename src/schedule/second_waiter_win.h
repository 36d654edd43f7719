// The scheduler's sleep on Windows: a waitable timer due just after the next
// second boundary, and a stop event.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/unique_handle_win.h"
#include "schedule/second_waiter.h"

namespace qom {

class WaitableTimerSecondWaiter : public SecondWaiter {
 public:
  // clockOffsetMs: the offset of the SystemClockWin whose seconds to follow.
  explicit WaitableTimerSecondWaiter(int64_t clockOffsetMs = 0);
  WaitableTimerSecondWaiter(const WaitableTimerSecondWaiter&) = delete;
  WaitableTimerSecondWaiter& operator=(const WaitableTimerSecondWaiter&) = delete;

  bool WaitForNextSecond() override;
  void Stop() override;

 private:
  int64_t _clockOffset100ns;
  KernelHandle _timer;
  KernelHandle _stop;  // manual reset: once set, every wait ends at once
};

}  // namespace qom
