// fuzz-sources: tasks/ics_reader.cpp tasks/ics_writer.cpp tasks/calendar_import.cpp tasks/calendar_lines.cpp tasks/calendar_entry.cpp tasks/calendar_file.cpp tasks/calendar_index.cpp common/ini_lines.cpp common/ini_text.cpp common/gbk_unicode_iconv.cpp common/civil_date.cpp common/text.cpp
// Reads any bytes as an iCalendar file. Checks that every entry is a range
// of days that exist, a workday's weekday one of
// the seven or its own, every refusal on a line of the file, and that the
// entries written as iCalendar read back as the same entries.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tasks/ics_reader.h"
#include "tasks/ics_writer.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

size_t LineCount(const std::string& bytes) {
  size_t lines = 1;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) ++lines;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // Half the inputs start as a calendar, so that the events are reached.
  std::string file = input.ConsumeBool() ? "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n" : "";
  file += input.ConsumeRandomLengthString(16384);
  const qom::ImportedCalendar imported = qom::ReadICalendar(file, {});
  const bool utf16 = file.rfind("\xFF\xFE", 0) == 0;
  for (const qom::CalendarEntry& e : imported.entries) {
    Check(qom::IsValidDate(e.first) && qom::IsValidDate(e.last));
    const int32_t days = qom::DayNumber(e.last) - qom::DayNumber(e.first);
    Check(days >= 0);
    Check(e.weekday >= qom::kOwnWeekday && e.weekday <= 6);
    Check(e.kind == qom::DayKind::Workday || e.weekday == qom::kOwnWeekday);
  }
  for (const qom::ImportRefusal& r : imported.refused) Check(r.line >= 1 && (utf16 || r.line <= LineCount(file)));
  Check(imported.lostCharacters <= imported.entries.size());

  const qom::LocalTime stamp{2026, 12, 21, 8, 0, 0, 0};
  const std::string written = qom::WriteICalendar(imported.entries, stamp);
  const qom::ImportedCalendar again = qom::ReadICalendar(written, {});
  Check(again.refused.empty());
  Check(again.entries == imported.entries);
  Check(qom::WriteICalendar(again.entries, stamp) == written);
  return 0;
}
