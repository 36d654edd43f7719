// The calendar as an iCalendar file (RFC 5545), for phones and mail
// programs to subscribe to, and for "导入日历" to read back.
#pragma once

#include <span>
#include <string>

#include "common/clock.h"
#include "tasks/calendar_entry.h"

namespace qom {

// UTF-8, CRLF, lines folded at 75 octets (never inside a character), TEXT
// escaped. Every entry one all-day VEVENT (DTSTART;VALUE=DATE and the
// exclusive DTEND), its UID made of its dates (an entry's dates are its
// key in the calendar), DTSTAMP the time given (UTC). The SUMMARY is the
// description ("上班日"/"休息日" without one; a workday's ends with
// "（上班）", so that other programs and a reader without the program's
// own properties know it); X-QOM-KIND, X-QOM-WEEKDAY (1 Monday ... 7
// Sunday, for a workday that names one) and X-QOM-DESCRIPTION (where the
// SUMMARY is not the description itself) keep what ReadICalendar needs to
// bring back the same entries. Workdays that name no valid weekday
// (kNoWeekdayNamed) are left out.
std::string WriteICalendar(std::span<const CalendarEntry> entries, const LocalTime& stampUtc);

// The program's PRODID.
inline constexpr char kICalendarProductId[] = "-//qom//qom bell calendar//ZH";

}  // namespace qom
