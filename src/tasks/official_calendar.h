// The calendar a first start writes: China's official holidays and swapped
// workdays from the data the program carries.
#pragma once

#include <span>
#include <vector>

#include "common/civil_date.h"
#include "tasks/calendar.h"
#include "tasks/official_holidays.h"

namespace qom {

// The entries from fromYear on (an entry that ends in it or later): days
// off collapsed into ranges of days that follow each other, named by their
// holidays; each swapped workday on its own, following the weekday of the
// day in lieu that it pays for (paired in date order within one holiday),
// or its own weekday where the data pairs it with none.
std::vector<CalendarEntry> OfficialCalendarEntries(std::span<const OfficialDay> days,
                                                   std::span<const char* const> names, int fromYear);

// The file for a first start on today: the carried data from the previous
// year on.
CalendarFile OfficialCalendarFile(const CivilDate& today);

}  // namespace qom
