// The warning that the calendar runs out: the Home tab's line while a year
// of the bells has no day off in the calendar, and its log line, logged at
// the first start of a day only.
#pragma once

#include <string>
#include <vector>

#include "common/civil_date.h"
#include "common/clock.h"
#include "common/file_system.h"
#include "common/log_sink.h"
#include "tasks/calendar_entry.h"

namespace qom {

// "日历：没有2027年的节假日安排，节假日会照常播放，请在“日历”页导入", or "" when
// the calendar reaches far enough (YearWithoutDaysOff).
std::string CalendarWarningText(const std::vector<CalendarEntry>& entries, const CivilDate& today);

// "    日历中没有2027年的节假日安排" with its time stamp, unless today's log
// file (in logFolder) has the line already: a start-up logs it once a day.
// Returns whether it logged.
bool LogCalendarWarningOncePerDay(const std::vector<CalendarEntry>& entries, LogSink& log, const Clock& clock,
                                  FileSystem& files, const std::string& logFolder);

}  // namespace qom
