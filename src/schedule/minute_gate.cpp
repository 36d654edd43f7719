#include "schedule/minute_gate.h"

#include <algorithm>
#include <cstdlib>

#include "common/civil_date.h"

namespace qom {
namespace {

// A minute met again within this much elapsed time is a clock correction
// going back over it, and is not handled twice. After longer, the clock was
// really changed and its minutes come round as new ones.
constexpr int64_t kRepeatGuardMs = 10 * 60 * 1000;

// Wake-ups come when planned (a second apart unless the gate is told
// otherwise), a few seconds late on a busy machine. Two wake-ups further
// apart than this beyond a planned second, on either clock, mean that the
// scheduler was not running in between (asleep, or the clock was moved).
constexpr int64_t kContinuousWakeUpsMs = 30 * 1000;

// The counter stops while the machine is suspended and the wall clock runs
// on, so between two wake-ups the two differ by the time asleep. Less than
// this is a clock correction of a few seconds; more is a resume (or a jump).
constexpr int64_t kClocksAgreeMs = 10 * 1000;

}  // namespace

int64_t LocalMinuteNumber(const LocalTime& time) {
  return DaysFromCivil(time.year, time.month, time.day) * 1440 + time.hour * 60 + time.minute;
}

MinuteGateDecision MinuteGate::OnWakeUp(const LocalTime& now, int64_t monotonicMs) {
  ForgetOldMinutes(monotonicMs);
  const int64_t minute = LocalMinuteNumber(now);
  const int64_t wallMs = minute * 60000 + now.second * 1000 + now.millisecond;

  const int64_t continuousMs = kContinuousWakeUpsMs + std::max<int64_t>(0, _plannedSleepMs - 1000);
  _plannedSleepMs = 1000;  // until told again
  MinuteGateDecision decision;
  decision.beginningSeen = _previousMinute && minute == *_previousMinute + 1 &&
                           wallMs - _previousWallMs <= continuousMs &&
                           monotonicMs - _previousMonotonicMs <= continuousMs &&
                           std::llabs((wallMs - _previousWallMs) - (monotonicMs - _previousMonotonicMs)) <=
                               kClocksAgreeMs;
  if (_previousMinute && minute > *_previousMinute + 1) {
    // The minutes in between that were handled earlier (the clock had been
    // set back over them) were not passed over.
    int64_t gap = minute - *_previousMinute - 1;
    for (auto it = _handled.upper_bound(*_previousMinute); it != _handled.end() && it->first < minute;
         ++it) {
      --gap;
    }
    decision.minutesPassedOver = gap;
  }
  _previousMinute = minute;
  _previousWallMs = wallMs;
  _previousMonotonicMs = monotonicMs;

  if (!RecentlyHandled(minute)) {
    _handled[minute] = monotonicMs;
    decision.handleNow = true;
  }
  return decision;
}

bool MinuteGate::RecentlyHandled(int64_t minute) const { return _handled.count(minute) != 0; }

void MinuteGate::ForgetOldMinutes(int64_t monotonicMs) {
  for (auto it = _handled.begin(); it != _handled.end();) {
    if (monotonicMs - it->second >= kRepeatGuardMs) {
      it = _handled.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace qom
