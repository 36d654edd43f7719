#include "schedule/arm_plan.h"

#include "common/civil_date.h"
#include "schedule/minute_check.h"

namespace qom {

std::optional<ArmedStart> StartToArm(const TaskRows& tasks, const LocalTime& minuteStart,
                                     const ArmPlanInputs& inputs) {
  const TaskRow* heard = nullptr;
  for (const TaskRow& row : tasks) {
    if (row.EnabledFlag() == 0) continue;
    if (!TimeTextMatches(row.Cell(Column::StartTime), minuteStart.hour, minuteStart.minute)) continue;
    if (inputs.playsOn && !inputs.playsOn(row, minuteStart)) continue;
    heard = &row;
  }
  if (!heard) return std::nullopt;
  const std::string& stored = heard->Cell(Column::MusicPath);
  return ArmedStart{heard->Cell(Column::TaskId), PlayerLoopCount(*heard),
                    inputs.musicPathFor ? inputs.musicPathFor(stored) : stored};
}

LocalTime NextMinuteStart(const LocalTime& time) {
  LocalTime next = time;
  next.second = 0;
  next.millisecond = 0;
  if (++next.minute < 60) return next;
  next.minute = 0;
  if (++next.hour < 24) return next;
  next.hour = 0;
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
  return SameMinute(NextMinuteStart(time), minuteStart) && time.second >= 60 - leadSeconds;
}

}  // namespace qom
