// A SecondWaiter on the standard library's steady clock, for the native
// tests and benchmarks (the program waits on a waitable timer).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "common/clock.h"
#include "schedule/second_waiter.h"

namespace qom {

class SteadySecondWaiter : public SecondWaiter {
 public:
  // The boundaries are those of clock, whatever offset it carries.
  explicit SteadySecondWaiter(const Clock& clock) : _clock(clock) {}

  bool WaitForNextSecond() override;
  bool WaitUntil(const LocalTime& due) override;
  void WakeEarly() override;
  void Stop() override;

 private:
  bool WaitMs(int64_t untilMs);

  const Clock& _clock;
  std::mutex _mutex;
  std::condition_variable _changed;
  bool _stopped = false;
  bool _wakeEarly = false;
};

}  // namespace qom
