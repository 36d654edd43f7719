/*
 * Tells which year lacks a day off by scanning the entries, with today's month choosing the year
 * asked first.
 */
#include "tasks/calendar_coverage.h"

namespace qom {
namespace {

bool HasDayOffIn(const std::vector<CalendarEntry>& entries, int year) {
  for (const CalendarEntry& entry : entries) {
    if (entry.kind != DayKind::DayOff || !IsValidDate(entry.first) || !IsValidDate(entry.last)) continue;
    if (DayNumber(entry.last) < DayNumber(entry.first)) continue;  // reversed: no day
    // With reversed ranges gone, years suffice: 2026-12-30~2027-01-02 counts for 2026 and 2027.
    if (entry.first.year <= year && entry.last.year >= year) return true;
  }
  return false;
}

}  // namespace

std::optional<int> YearWithoutDaysOff(const std::vector<CalendarEntry>& entries, const CivilDate& today) {
  // A December look that finds next year covered still falls through to the current year.
  if (today.month == 12 && !HasDayOffIn(entries, today.year + 1)) return today.year + 1;
  if (!HasDayOffIn(entries, today.year)) return today.year;
  return std::nullopt;
}

}  // namespace qom
