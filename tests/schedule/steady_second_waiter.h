// A SecondWaiter on the standard library's steady clock, for the native
// tests and benchmarks (the program waits on a waitable timer).
#pragma once

#include <condition_variable>
#include <mutex>

#include "common/clock.h"
#include "schedule/second_waiter.h"

namespace qom {

class SteadySecondWaiter : public SecondWaiter {
 public:
  // The boundaries are those of clock, whatever offset it carries.
  explicit SteadySecondWaiter(const Clock& clock) : _clock(clock) {}

  bool WaitForNextSecond() override;
  void Stop() override;

 private:
  const Clock& _clock;
  std::mutex _mutex;
  std::condition_variable _stopRequested;
  bool _stopped = false;
};

}  // namespace qom
