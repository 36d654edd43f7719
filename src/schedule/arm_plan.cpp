/*
 * Takes the heard start from a minute's plan and resolves its music path, and does the local-time
 * arithmetic that tells whether a time falls in the lead before that minute.
 */
#include "schedule/arm_plan.h"

#include "common/civil_date.h"

namespace qom {

ArmedStart ArmedStartOf(const HeardStart& heard, const std::function<std::string(const std::string&)>& musicPathFor) {
  return ArmedStart{heard.taskId, heard.loops, musicPathFor ? musicPathFor(heard.musicPath) : heard.musicPath,
                    heard.volume};
}

std::optional<ArmedStart> StartToArm(const ScheduleSnapshot& snapshot, const LocalTime& minuteStart,
                                     const ArmPlanInputs& inputs) {
  const MinutePlan plan = PlanMinute(snapshot, minuteStart, inputs.playsOn);
  if (!plan.heard) return std::nullopt;
  return ArmedStartOf(*plan.heard, inputs.musicPathFor);
}

LocalTime NextMinuteStart(const LocalTime& time) {
  LocalTime next = time;
  next.second = 0;
  next.millisecond = 0;
  if (++next.minute < 60) return next;
  next.minute = 0;
  if (++next.hour < 24) return next;
  next.hour = 0;
  // Going through the day number carries month ends, leap days and the year: 31 December 23:59
  // becomes 1 January 00:00.
  const CivilDate tomorrow = DateOfDayNumber(DayNumber(DateOf(time)) + 1);
  next.year = tomorrow.year;
  next.month = tomorrow.month;
  next.day = tomorrow.day;
  return next;
}

bool SameMinute(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute;
}

bool InLeadBefore(const LocalTime& time, const LocalTime& minuteStart, int leadSeconds) {
  // With a lead of 5, seconds 55 to 59 pass; a lead above 60 still reaches back only one minute.
  return SameMinute(NextMinuteStart(time), minuteStart) && time.second >= 60 - leadSeconds;
}

}  // namespace qom
