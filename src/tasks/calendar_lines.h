// The plain form of an imported calendar: one entry per line, as a person
// types it or a spreadsheet saves it.
#pragma once

#include <span>
#include <string_view>

#include "tasks/calendar_import.h"

namespace qom {

// Lines "2027-01-01 元旦", "2027-01-28~2027-02-03 春节" or the same as CSV
// ("2027-01-01,元旦", "2027-01-28,2027-02-03,春节", quoted where needed),
// in any encoding DecodeTextLines reads. A date is YYYY-MM-DD or YYYY/MM/DD
// (as a spreadsheet saves it, "2027/1/1"); the description follows after
// blanks, "=" or a comma. The description may start with the kind as the
// calendar tab lists it ("休息日", "上班日"; a 上班日 then may name its
// weekday: "上班日 周四 春节调休"); without one, a description that
// MarksWorkday is a workday (its weekday by AssignWorkdayWeekdays) and any
// other a day off. Blank lines, comments (";" or "#") and lines that hold
// no digit at all (a CSV's header) are passed over; the other lines
// that are no entry are refused with their line number.
ImportedCalendar ReadCalendarLines(std::string_view bytes, std::span<const CalendarEntry> knownWorkdays);

}  // namespace qom
