#include "tasks/day_rule.h"

#include <algorithm>

namespace qom {

// Chosen dates come first: they win over the weekdays, the season and every
// kind of day the calendar knows.
bool PlaysOn(const TaskDays& days, const DayFacts& facts, const CivilDate& date) {
  if (days.HasChosenDates()) return std::binary_search(days.dates.begin(), days.dates.end(), DayNumber(date));
  if (!days.PlaysOnWeekday(facts.weekday)) return false;
  if (facts.dayOff && days.skipDaysOff) return false;
  return !days.season || InSeason(*days.season, date.month, date.day);
}

bool PlaysOnDay(const TaskDays& days, const CalendarIndex& calendar, const CivilDate& date) {
  return PlaysOn(days, calendar.Lookup(date), date);
}

CivilDate StartDayOfRun(const CivilDate& endDay, int startMinuteOfDay, int endMinuteOfDay) {
  if (endMinuteOfDay >= startMinuteOfDay) return endDay;
  return DateOfDayNumber(DayNumber(endDay) - 1);
}

}  // namespace qom
