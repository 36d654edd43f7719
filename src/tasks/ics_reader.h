// The iCalendar form of an imported calendar (RFC 5545, .ics, UTF-8): each
// VEVENT of whole days becomes an entry, the SUMMARY its description.
#pragma once

#include <span>
#include <string_view>

#include "tasks/calendar_import.h"

namespace qom {

// The file's bytes (UTF-8, a byte-order mark allowed; UTF-16 LE with its
// mark read as the same text). Folded lines are joined, TEXT escapes
// ("\\,", "\\n" ...) undone, parameters read with their quotes.
//
// An event's days: DTSTART;VALUE=DATE (or a bare date) to DTEND, which
// lies after its last day (a DTEND on the DTSTART itself counts as one
// day), or a DURATION of days and weeks, or one day. A date-time (floating
// or with TZID=...) counts by its date, a DTEND at midnight as the day
// before. Refused: no DTSTART, a date that does not exist, an end before
// the start, a date-time in UTC ("...Z"), RRULE or RDATE, STATUS:CANCELLED,
// an event without END, a day off longer than kLongestImportedDayOff days
// or a workday longer than kLongestImportedWorkday (unless X-QOM-KIND says
// it is the program's own).
//
// The kind: X-QOM-KIND (DAYOFF, WORKDAY, as the program exports it, with
// X-QOM-WEEKDAY 1-7 and X-QOM-DESCRIPTION), else a SUMMARY that
// MarksWorkday is a workday, whose weekday AssignWorkdayWeekdays chooses,
// and any other a day off. Components other than VEVENT, and a VALARM
// inside one, are passed over.
ImportedCalendar ReadICalendar(std::string_view bytes, std::span<const CalendarEntry> knownWorkdays);

// Whether the bytes are iCalendar: BEGIN:VCALENDAR on the first line that
// is not blank (after a byte-order mark).
bool LooksLikeICalendar(std::string_view bytes);

}  // namespace qom
