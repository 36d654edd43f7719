#include "tasks/day_rule.h"

namespace qom {

bool PlaysOn(const TaskDays& days, const DayFacts& facts, const CivilDate& date) {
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
