// fuzz-sources: tasks/calendar_entry.cpp tasks/calendar_file.cpp tasks/calendar_index.cpp common/ini.cpp common/ini_key_index.cpp common/ini_value.cpp common/ini_text.cpp common/gbk_unicode_iconv.cpp common/civil_date.cpp common/text.cpp
// Reads any bytes as a calendar file (GBK, UTF-16, UTF-8 with a mark or
// without), then adds, deletes and imports entries. Checks that the bytes
// stay as they were until changed, that what is in memory is what the file
// reads as, that changes leave the ignored lines alone and the file in its
// encoding, and that the index answers as the plain rule does.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tasks/calendar.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

qom::CivilDate SomeDate(FuzzedDataProvider& input) {
  return {input.ConsumeIntegralInRange(1999, 2031), input.ConsumeIntegralInRange(0, 13), input.ConsumeIntegralInRange(0, 32)};
}

qom::DayFacts Plain(const std::vector<qom::CalendarEntry>& entries, int32_t day) {
  qom::DayFacts facts{false, qom::WeekdayOf(day)};
  const qom::CalendarEntry* workday = nullptr;
  int32_t workdayLength = 0;
  bool off = false, noBells = false;
  for (const qom::CalendarEntry& e : entries) {
    if (e.kind == qom::DayKind::Workday && e.weekday == qom::kNoWeekdayNamed) continue;  // ignored
    const int32_t first = qom::DayNumber(e.first), last = qom::DayNumber(e.last);
    if (day < first || day > last) continue;
    if (e.kind == qom::DayKind::DayOff) {
      off = true;
    } else if (e.kind == qom::DayKind::NoBells) {
      noBells = true;
    } else if (!workday || last - first < workdayLength) {
      workday = &e;
      workdayLength = last - first;
    }
  }
  if (workday) {
    if (workday->weekday >= 0) facts.weekday = workday->weekday;
  } else {
    facts.dayOff = off;
  }
  // A 停铃日 is a day off for the bells only, unless the day is one anyway.
  if (noBells && !facts.dayOff) facts.dayOff = facts.bellsOffOnly = true;
  return facts;
}

// The ignored lines that are no entry: workdays that name no weekday are
// entries, and go when they are replaced or deleted.
size_t IgnoredLines(const qom::CalendarFile& calendar) {
  size_t unnamed = 0;
  for (const qom::CalendarEntry& e : calendar.Entries()) unnamed += e.weekday == qom::kNoWeekdayNamed ? 1 : 0;
  Check(unnamed <= calendar.IgnoredLineCount());
  return calendar.IgnoredLineCount() - unnamed;
}

// How the file starts: the mark of its encoding, which no change takes away.
std::string MarkOf(const std::string& bytes) {
  if (bytes.rfind("\xFF\xFE", 0) == 0) return "\xFF\xFE";
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return "\xEF\xBB\xBF";
  return {};
}

void CheckConsistent(const qom::CalendarFile& calendar, size_t ignored, const std::string& mark) {
  const qom::CalendarFile reread(calendar.Bytes());
  Check(reread.Entries() == calendar.Entries());
  Check(IgnoredLines(calendar) == ignored);
  Check(MarkOf(calendar.Bytes()) == mark);
  for (const qom::CalendarEntry& e : calendar.Entries()) {
    Check(qom::IsValidDate(e.first) && qom::IsValidDate(e.last));
    Check(e.weekday >= qom::kNoWeekdayNamed && e.weekday <= 6);
    Check(e.kind == qom::DayKind::Workday || e.weekday == qom::kOwnWeekday);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string file = input.ConsumeRandomLengthString(16384);
  qom::CalendarFile calendar(file);
  Check(calendar.Bytes() == file);
  const size_t ignored = IgnoredLines(calendar);
  const std::string mark = MarkOf(file);
  CheckConsistent(calendar, ignored, mark);

  for (int op = 0; op < 6 && input.remaining_bytes() > 0; ++op) {
    switch (input.ConsumeIntegralInRange(0, 2)) {
      case 0: {
        qom::CalendarEntry entry;
        entry.first = SomeDate(input);
        entry.last = input.ConsumeBool() ? entry.first : SomeDate(input);
        const int kind = input.ConsumeIntegralInRange(0, 2);
        entry.kind = kind == 1 ? qom::DayKind::Workday : kind == 2 ? qom::DayKind::NoBells : qom::DayKind::DayOff;
        entry.weekday = entry.kind == qom::DayKind::Workday ? input.ConsumeIntegralInRange(-2, 7) : qom::kOwnWeekday;
        entry.description = input.ConsumeRandomLengthString(40);
        const bool valid = qom::IsValidDate(entry.first) && qom::IsValidDate(entry.last) && entry.weekday >= -1 &&
                           entry.weekday <= 6;
        const std::string before = calendar.Bytes();
        Check(calendar.Add(entry) == valid);
        if (!valid) {
          Check(calendar.Bytes() == before);
          break;
        }
        size_t same = 0;
        for (const qom::CalendarEntry& e : calendar.Entries()) {
          if (!(e.first == entry.first && e.last == entry.last)) continue;
          ++same;
          Check(e.kind == entry.kind);
          if (entry.weekday >= 0) Check(e.weekday == entry.weekday);
        }
        Check(same == 1);
        break;
      }
      case 1: {
        const size_t count = calendar.Entries().size();
        const size_t index = input.ConsumeIntegralInRange<size_t>(0, count);
        Check(calendar.Delete(index) == (index < count));
        Check(calendar.Entries().size() == (index < count ? count - 1 : count));
        break;
      }
      default: {
        const qom::CalendarFile other(input.ConsumeRandomLengthString(2048));
        const size_t count = calendar.Entries().size();
        const size_t brought = calendar.Import(other);
        Check(brought <= other.Entries().size());
        Check(calendar.Entries().size() <= count + brought);
        break;
      }
    }
    CheckConsistent(calendar, ignored, mark);
  }

  const std::vector<qom::CalendarEntry>& entries = calendar.Entries();
  const qom::CalendarIndex index(entries);
  if (entries.size() <= 64) {
    for (int probe = 0; probe < 64 && !entries.empty(); ++probe) {
      const qom::CalendarEntry& e = entries[static_cast<size_t>(probe) % entries.size()];
      const int32_t day = qom::DayNumber(probe % 2 ? e.first : e.last) + (probe % 3) - 1;
      Check(index.Lookup(day) == Plain(entries, day));
    }
  }
  return 0;
}
