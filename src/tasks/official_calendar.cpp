/*
 * Turns a table of single official days into calendar entries. The valid days are sorted by day
 * number, PairWorkdays finds the weekday for each workday, and one pass over the sorted days then
 * writes workdays singly and joins days off into ranges. The pairing sees all the days before
 * fromYear is applied, so a workday in January can still follow a day in lieu of the December
 * before.
 */
#include "tasks/official_calendar.h"

#include <algorithm>
#include <map>
#include <string>

#include "common/gbk_literals.h"

namespace qom {
namespace {

// Days of one holiday more than this apart belong to different years' holidays.
constexpr int32_t kHolidayGapDays = 60;

struct Day {
  int32_t number;
  OfficialDayKind kind;
  uint8_t holiday;
};

// An index beyond the names gives an empty name instead of a read past the end.
std::string NameOf(std::span<const char* const> names, uint8_t holiday) {
  return holiday < names.size() ? names[holiday] : "";
}

// For every workday: the weekday it follows.
std::map<int32_t, int> PairWorkdays(const std::vector<Day>& days) {
  std::map<uint8_t, std::vector<Day>> byHoliday;
  for (const Day& d : days) byHoliday[d.holiday].push_back(d);
  std::map<int32_t, int> follows;
  for (auto& [holiday, list] : byHoliday) {
    std::sort(list.begin(), list.end(), [](const Day& a, const Day& b) { return a.number < b.number; });
    for (size_t start = 0; start < list.size();) {
      // Each day is compared with the one before it, not with the first, so a group may span more
      // than 60 days in all. A step of 60 days stays in the group, one of 61 starts the next.
      size_t end = start + 1;
      while (end < list.size() && list[end].number - list[end - 1].number <= kHolidayGapDays) ++end;
      std::vector<int32_t> workdays, inLieu;
      for (size_t i = start; i < end; ++i) {
        if (list[i].kind == OfficialDayKind::Workday) workdays.push_back(list[i].number);
        if (list[i].kind == OfficialDayKind::DayInLieu) inLieu.push_back(list[i].number);
      }
      // The first workday takes the first day in lieu, the second the second. With days in lieu on
      // a Monday and a Tuesday, two workdays follow Monday and Tuesday, and a third keeps its own
      // weekday.
      for (size_t w = 0; w < workdays.size(); ++w) {
        follows[workdays[w]] = WeekdayOf(w < inLieu.size() ? inLieu[w] : workdays[w]);
      }
      start = end;
    }
  }
  return follows;
}

}  // namespace

std::vector<CalendarEntry> OfficialCalendarEntries(std::span<const OfficialDay> data,
                                                   std::span<const char* const> names, int fromYear) {
  std::vector<Day> days;
  days.reserve(data.size());
  for (const OfficialDay& d : data) {
    const CivilDate date{d.year, d.month, d.day};
    if (IsValidDate(date)) days.push_back({DayNumber(date), d.kind, d.holiday});
  }
  std::sort(days.begin(), days.end(), [](const Day& a, const Day& b) { return a.number < b.number; });
  const std::map<int32_t, int> follows = PairWorkdays(days);
  const int32_t from = DayNumber({fromYear, 1, 1});

  std::vector<CalendarEntry> entries;
  for (size_t i = 0; i < days.size();) {
    if (days[i].kind == OfficialDayKind::Workday) {
      if (days[i].number >= from) {
        CalendarEntry entry;
        entry.first = entry.last = DateOfDayNumber(days[i].number);
        entry.kind = DayKind::Workday;
        // at() finds the day because PairWorkdays, given the same list, sets a weekday for every
        // workday in it.
        entry.weekday = follows.at(days[i].number);
        entry.description = NameOf(names, days[i].holiday) + "调休";
        entries.push_back(entry);
      }
      ++i;
      continue;
    }
    // A run of days off that follow each other, named by its holidays.
    size_t end = i + 1;
    while (end < days.size() && days[end].kind != OfficialDayKind::Workday && days[end].number == days[end - 1].number + 1) {
      ++end;
    }
    // The last day decides, so a run from 30 December to 2 January is kept whole, with its start
    // in the year before fromYear.
    if (days[end - 1].number >= from) {
      CalendarEntry entry;
      entry.first = DateOfDayNumber(days[i].number);
      entry.last = DateOfDayNumber(days[end - 1].number);
      // Holidays already named in this run; days of A, A, B and A give "A、B".
      std::vector<uint8_t> seen;
      for (size_t k = i; k < end; ++k) {
        if (std::find(seen.begin(), seen.end(), days[k].holiday) != seen.end()) continue;
        if (!seen.empty()) entry.description += "、";
        entry.description += NameOf(names, days[k].holiday);
        seen.push_back(days[k].holiday);
      }
      entries.push_back(entry);
    }
    i = end;
  }
  return entries;
}

CalendarFile OfficialCalendarFile(const CivilDate& today) {
  CalendarFile file;
  file.AddAll(OfficialCalendarEntries(OfficialDays(), OfficialHolidayNames(), today.year - 1));
  return file;
}

}  // namespace qom
