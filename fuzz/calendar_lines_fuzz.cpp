// fuzz-sources: tasks/calendar_lines.cpp tasks/calendar_import.cpp tasks/ics_reader.cpp tasks/ics_writer.cpp tasks/calendar_entry.cpp tasks/calendar_file.cpp tasks/calendar_index.cpp common/ini_lines.cpp common/ini_text.cpp common/gbk_unicode_iconv.cpp common/civil_date.cpp common/text.cpp
// Reads any bytes as "导入日历" does (the calendar file, iCalendar, or plain
// and CSV lines in any encoding). Checks that every entry the lines give is
// a range of days that exist and of the allowed length, that each refusal
// names a line of the file in order, that the calendar file takes what was
// read, and that the entries written as iCalendar come back alike the
// second time round.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tasks/calendar_file.h"
#include "tasks/calendar_import.h"
#include "tasks/calendar_lines.h"
#include "tasks/ics_reader.h"
#include "tasks/ics_writer.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string file = input.ConsumeRandomLengthString(16384);
  const qom::DecodedLines decoded = qom::DecodeTextLines(file);
  Check(decoded.lines.size() == decoded.lost.size());

  const qom::ImportedCalendar lines = qom::ReadCalendarLines(file, {});
  size_t lastLine = 0;
  for (const qom::ImportRefusal& r : lines.refused) {
    Check(r.line > lastLine && r.line <= decoded.lines.size());
    lastLine = r.line;
  }
  Check(lines.entries.size() + lines.refused.size() <= decoded.lines.size());
  for (const qom::CalendarEntry& e : lines.entries) {
    Check(qom::IsValidDate(e.first) && qom::IsValidDate(e.last));
    const int32_t days = qom::DayNumber(e.last) - qom::DayNumber(e.first);
    Check(days >= 0);
    Check(days < (e.kind == qom::DayKind::Workday ? qom::kLongestImportedWorkday : qom::kLongestImportedDayOff));
    Check(e.weekday >= qom::kOwnWeekday && e.weekday <= 6);
  }

  const qom::ImportedCalendar imported = qom::ReadImportedCalendar(file, {});
  qom::CalendarFile calendar;
  Check(calendar.AddAll(imported.entries) <= imported.entries.size());

  const qom::LocalTime stamp{2026, 12, 21, 8, 0, 0, 0};
  const qom::ImportedCalendar once = qom::ReadICalendar(qom::WriteICalendar(imported.entries, stamp), {});
  Check(once.refused.empty());
  const std::string written = qom::WriteICalendar(once.entries, stamp);
  Check(qom::ReadICalendar(written, {}).entries == once.entries);
  return 0;
}
