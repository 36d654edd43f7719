// True time: the PC's clock plus the offset the time servers measured,
// moved on at the PC clock's rate error between syncs. The scheduler, the
// arm and the power-off read it as their Clock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "common/clock.h"
#include "timesync/clock_drift.h"

namespace qom {

// What the true clock adds to the PC's: none until a sync (or the state
// kept from the last run) gives an offset.
struct ClockCorrection {
  OffsetPoint last;  // the last good sync
  double ratePpm = 0.0;
};

// Local times as ms since 1970 of the local calendar, and back.
int64_t LocalMs(const LocalTime& time);
LocalTime LocalTimeOfMs(int64_t ms);

class TrueClock : public Clock {
 public:
  explicit TrueClock(const Clock& pc) : _pc(pc) {}

  // Any thread.
  void SetCorrection(std::optional<ClockCorrection> correction);
  // Called (on the thread that set it) after each SetCorrection, outside the
  // lock: what waits for a second of this clock looks again. Any thread; an
  // empty one removes it.
  void SetCorrectionListener(std::function<void()> listener);
  std::optional<ClockCorrection> Correction() const;
  // The offset added at the PC's local time pcMs; 0 without a correction.
  int64_t OffsetUsAt(int64_t pcMs) const;
  // The offset at the PC's present time: what the wall clock of the
  // network streams adds to the PC's.
  int64_t OffsetUsNow() const { return OffsetUsAt(LocalMs(_pc.Now())); }

  LocalTime Now() const override;
  // The PC's own: a correction is a step of the wall clock, as the minute
  // gate tells a clock change from a sleep.
  int64_t MonotonicMs() const override { return _pc.MonotonicMs(); }
  // The PC's clock this one corrects.
  const Clock& Pc() const { return _pc; }

 private:
  const Clock& _pc;
  mutable std::mutex _mutex;
  std::optional<ClockCorrection> _correction;
  std::function<void()> _listener;
};

}  // namespace qom
