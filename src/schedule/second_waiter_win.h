// The scheduler's sleep on Windows: a waitable timer due just after the next
// second boundary, and a stop event.
#pragma once

#include <windows.h>

#include <cstdint>

#include "schedule/second_waiter.h"

namespace qom {

class WaitableTimerSecondWaiter : public SecondWaiter {
 public:
  // clockOffsetMs: the offset of the SystemClockWin whose seconds to follow.
  explicit WaitableTimerSecondWaiter(int64_t clockOffsetMs = 0);
  ~WaitableTimerSecondWaiter() override;
  WaitableTimerSecondWaiter(const WaitableTimerSecondWaiter&) = delete;
  WaitableTimerSecondWaiter& operator=(const WaitableTimerSecondWaiter&) = delete;

  bool WaitForNextSecond() override;
  void Stop() override;

 private:
  int64_t _clockOffset100ns;
  HANDLE _timer = nullptr;  // owned
  HANDLE _stop = nullptr;   // owned, manual reset: once set, every wait ends at once
};

}  // namespace qom
