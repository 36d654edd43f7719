// What a run of the scheduler had started before a minute: the minute
// checks of the rows' start minutes in the day before it, in their order,
// so that the minute's ends find the starts they belong to.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/civil_date.h"
#include "schedule/minute_check.h"
#include "tasks/time_text.h"
#include "tasks/calendar.h"

namespace qom::fakes {

// Each start minute of a row is run once, at its last time before
// date hour:minute (the day before for one not earlier in the day).
inline void RunStartsBefore(const MinuteCheckContext& context, MinuteMemory& memory, const TaskRows& tasks,
                            const CivilDate& date, int hour, int minute, const CalendarIndex& calendar) {
  const int present = hour * 60 + minute;
  std::vector<int64_t> offsets;  // minutes before the present one
  for (const TaskRow& row : tasks) {
    const std::optional<int> start = TimeTextMinuteOfDay(row.Cell(Column::StartTime));
    if (!start) continue;
    const int64_t before = *start < present ? present - *start : present - *start + 24 * 60;
    if (std::find(offsets.begin(), offsets.end(), before) == offsets.end()) offsets.push_back(before);
  }
  std::sort(offsets.rbegin(), offsets.rend());
  const std::shared_ptr<const ScheduleSnapshot> snapshot = MakeScheduleSnapshot(tasks);
  for (const int64_t before : offsets) {
    const int64_t at = int64_t(DayNumber(date)) * 1440 + present - before;
    const MinuteDay day{DateOfDayNumber(static_cast<int32_t>(at / 1440)), calendar};
    const int ofDay = static_cast<int>(at % 1440);
    RunMinuteCheck(context, memory, *snapshot, ofDay / 60, ofDay % 60, MinuteEntry::AtItsBeginning, &day);
  }
}

}  // namespace qom::fakes
