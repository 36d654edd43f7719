// The clock and the wait of the network streams on Windows: the
// performance counter for the timeline, the system time for the reports'
// wall clock, and a high-resolution waitable timer (where the system has
// none, a plain one with the timer period at 1 ms) for the 20 ms steps.
#pragma once

#include <windows.h>

#include "common/unique_handle_win.h"
#include "stream/stream_runner.h"
#include "stream/zone_stream.h"

namespace qom {

class PerformanceCounterStreamClock final : public StreamClock {
 public:
  PerformanceCounterStreamClock();
  int64_t NowUs() const override;
  int64_t UnixMicros() const override;

 private:
  int64_t _frequency = 1;
};

class TimerStreamWaiter final : public StreamWaiter {
 public:
  explicit TimerStreamWaiter(const StreamClock& clock);
  ~TimerStreamWaiter() override;
  bool WaitUntil(int64_t untilUs) override;
  void Wake() override;

 private:
  const StreamClock& _clock;
  UniqueHandle<KernelHandleTraits> _timer;
  UniqueHandle<KernelHandleTraits> _wake;
  bool _raisedPeriod = false;
};

}  // namespace qom
