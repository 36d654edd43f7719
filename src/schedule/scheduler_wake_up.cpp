/*
 * Picks the next boundary by changing fields of the current local time, and measures gaps by
 * turning both times into milliseconds of the local calendar.
 */
#include "schedule/scheduler_wake_up.h"

#include "schedule/arm_plan.h"
#include "schedule/minute_gate.h"

namespace qom {
namespace {

int64_t LocalWallMs(const LocalTime& time) {
  return LocalMinuteNumber(time) * 60000 + time.second * 1000 + time.millisecond;
}

LocalTime AtSecond(const LocalTime& time, int second) {
  LocalTime at = time;
  at.second = second;
  at.millisecond = 0;
  return at;
}

}  // namespace

LocalTime NextWakeUp(const LocalTime& now, const WakeUpNeeds& needs) {
  const LocalTime nextMinute = NextMinuteStart(now);
  // A leap second (60) has no next second in its minute.
  if (needs.secondsCounted) return now.second + 1 < 60 ? AtSecond(now, now.second + 1) : nextMinute;
  if (needs.nextMinuteArms && needs.armLeadSeconds > 0 && needs.armLeadSeconds < 60) {
    // With a lead of 5 seconds the lead starts at second 55: from 10:00:20 the wake-up is
    // 10:00:55, and from 10:00:55 on it is 10:01:00.
    const int leadStarts = 60 - needs.armLeadSeconds;
    if (now.second < leadStarts) return AtSecond(now, leadStarts);
  }
  return nextMinute;
}

int64_t MsBetween(const LocalTime& from, const LocalTime& to) { return LocalWallMs(to) - LocalWallMs(from); }

}  // namespace qom
