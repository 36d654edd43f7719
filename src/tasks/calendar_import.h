// A calendar brought in from outside: the entries read from a file in one
// of the forms "导入日历" takes (the calendar file itself, iCalendar, plain
// lines or CSV), the parts that were refused and why, and the rules those
// forms share: which description marks a working day and which weekday's
// timetable a swapped workday follows.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tasks/calendar_entry.h"

namespace qom {

enum class ImportForm { CalendarFile, ICalendar, Lines };

// Why a line or an event was left out. The calendar page words it.
enum class ImportProblem {
  NoDate,         // a line that starts with no date; an event without DTSTART
  BadDate,        // a date that does not exist or cannot be read
  EndBeforeStart, // the last date lies before the first
  TooLong,        // a day off of more than a year, a workday of more than a month
  UtcTime,        // an event at a time of day in UTC: its local date is unknown
  Recurring,      // RRULE or RDATE: a repeating event
  Cancelled,      // STATUS:CANCELLED
  Unfinished,     // BEGIN:VEVENT without its END
  NoWeekday,      // a 上班日 whose weekday is none ("周八")
};

struct ImportRefusal {
  size_t line = 0;     // 1-based: the line, or the line where the event begins
  ImportProblem problem = ImportProblem::NoDate;
  std::string text;    // GBK: what could not be read (a date, a line), shortened
};

struct ImportedCalendar {
  ImportForm form = ImportForm::Lines;
  std::vector<CalendarEntry> entries;  // in file order
  std::vector<ImportRefusal> refused;  // in file order
  // The calendar file's lines it cannot read (CalendarFile::IgnoredLineCount).
  size_t ignoredLines = 0;
  // Descriptions that held a character GBK has not (each became "?").
  size_t lostCharacters = 0;
};

// The longest entries taken: a school's summer holidays are two months, a
// swapped workday is a day or two.
constexpr int32_t kLongestImportedDayOff = 366;
constexpr int32_t kLongestImportedWorkday = 31;

// Reads any bytes: a file that begins with BEGIN:VCALENDAR is iCalendar, one
// with a section header of the calendar file ("[休息日]", "[上班日]") the
// calendar file, anything else lines.
// knownWorkdays are the swapped workdays of the official calendar
// (OfficialCalendarEntries): an imported workday of one of their dates
// follows the same weekday.
ImportedCalendar ReadImportedCalendar(std::string_view bytes, std::span<const CalendarEntry> knownWorkdays);

// A description (GBK) that marks a day as worked: "班", "补班", "上班",
// "调休上班", "春节 班", "春节（班）", "国庆节补班"...: it ends with "班"
// (blanks and closing brackets after it aside), or holds "补班" or "上班".
bool MarksWorkday(std::string_view description);

// The timetable of imported workdays that name none (the entries at
// pending): a date the official calendar knows follows its weekday; any
// other single day pays for a day in lieu of the nearest run of days off
// among entries (within 60 days): the last weekdays (Monday to Friday) of
// that run, as many as the workdays it has, in date order, the first
// workday for the first day, as the official calendar pairs them. A workday
// left without one follows DefaultWorkdayWeekday.
void AssignWorkdayWeekdays(std::vector<CalendarEntry>& entries, std::span<const size_t> pending,
                           std::span<const CalendarEntry> knownWorkdays);

// A text file's lines in GBK, whatever its encoding: a byte-order mark says
// it (UTF-8, UTF-16 LE); without one, text whose NULs are mostly the second
// byte of a unit is UTF-16 LE, valid UTF-8 with a byte above 127 is UTF-8,
// all else GBK.
struct DecodedLines {
  std::vector<std::string> lines;
  std::vector<bool> lost;  // per line: a character GBK has not became "?"
};
DecodedLines DecodeTextLines(std::string_view bytes);

// At most this many bytes of a refused text are kept (whole characters).
std::string ShortenedText(std::string_view gbk);

}  // namespace qom
