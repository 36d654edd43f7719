// Whether the calendar reaches far enough: a calendar whose days off end
// before a year lets every bell marked "节假日不播放" ring through that
// year's holidays, and the user is to be told before it does.
#pragma once

#include <optional>
#include <vector>

#include "common/civil_date.h"
#include "tasks/calendar_entry.h"

namespace qom {

// The year the calendar has no day off in (a 休息日 entry with a day in it;
// a range counts for each year it reaches), looked at from today: the
// coming year while today is in December, else the current year. Nothing
// when it has one.
std::optional<int> YearWithoutDaysOff(const std::vector<CalendarEntry>& entries, const CivilDate& today);

}  // namespace qom
