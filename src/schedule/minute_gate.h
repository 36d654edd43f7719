// Decides, per wake-up of the scheduler, whether the local minute it falls
// into is to be handled now: each minute once, at the first wake-up in it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "common/clock.h"

namespace qom {

struct MinuteGateDecision {
  bool handleNow = false;
  // Minutes between the previous wake-up and this one into which no wake-up
  // fell (the machine slept or the clock went forward). They are not caught up.
  int64_t minutesPassedOver = 0;
  // The wake-up before this one fell shortly before this minute began, so the
  // scheduler was running when it began. False for a minute entered late:
  // the first one after the start, or one the clock or a sleep jumped into.
  bool beginningSeen = false;
};

class MinuteGate {
 public:
  // now: the one clock reading of this wake-up; monotonicMs: the counter
  // that does not follow clock changes, read with it.
  MinuteGateDecision OnWakeUp(const LocalTime& now, int64_t monotonicMs);
  // The wake-up after this one is planned for sleepMs after it (a second
  // unless told): a wake-up that late is still on time.
  void ExpectNextWakeUpIn(int64_t sleepMs) { _plannedSleepMs = sleepMs; }

 private:
  bool RecentlyHandled(int64_t minute) const;
  void ForgetOldMinutes(int64_t monotonicMs);

  std::optional<int64_t> _previousMinute;
  int64_t _previousWallMs = 0;       // the previous reading, in local ms since 1970
  int64_t _previousMonotonicMs = 0;
  int64_t _plannedSleepMs = 1000;
  // Minute number -> monotonic ms at which it was handled, for the last ten
  // minutes of elapsed time only.
  std::map<int64_t, int64_t> _handled;
};

// Minutes since 1970-01-01 00:00 of the local calendar.
int64_t LocalMinuteNumber(const LocalTime& time);

}  // namespace qom
