#include "schedule/arm_plan.h"

#include "common/civil_date.h"
#include "schedule/minute_check.h"

namespace qom {

namespace {

bool CanBeHeard(const TaskRow& row, const LocalTime& minuteStart, const ArmPlanInputs& inputs) {
  if (row.EnabledFlag() == 0) return false;
  return !inputs.playsOn || inputs.playsOn(row, minuteStart);
}

std::optional<ArmedStart> ArmFor(const TaskRow* heard, const ArmPlanInputs& inputs) {
  if (!heard) return std::nullopt;
  const std::string& stored = heard->Cell(Column::MusicPath);
  return ArmedStart{heard->Cell(Column::TaskId), PlayerLoopCount(*heard),
                    inputs.musicPathFor ? inputs.musicPathFor(stored) : stored,
                    VolumeLevel(heard->Cell(Column::Volume))};
}

}  // namespace

std::optional<ArmedStart> StartToArm(const ScheduleSnapshot& snapshot, const LocalTime& minuteStart,
                                     const ArmPlanInputs& inputs) {
  const TaskRow* heard = nullptr;
  const TaskRows& rows = *snapshot.rows;
  for (const uint32_t i : snapshot.starts.RowsAt(minuteStart.hour, minuteStart.minute)) {
    if (i >= rows.size()) continue;
    if (CanBeHeard(rows[i], minuteStart, inputs)) heard = &rows[i];
  }
  return ArmFor(heard, inputs);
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
