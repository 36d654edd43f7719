// One entry of the calendar of days that are not ordinary, and the text of
// its dates and its weekday as the calendar file writes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/civil_date.h"

namespace qom {

// NoBells: a "停铃日", a day off for the bells (an exam day, say) that is a
// working day for everything else, the power-off among them.
enum class DayKind { DayOff, Workday, NoBells };

constexpr int kOwnWeekday = -1;
// A workday whose value starts as a weekday name but names none ("周八"):
// listed as it stands, counted among the lines the file holds that cannot
// be read, and no part of the index. Never written.
constexpr int kNoWeekdayNamed = -2;

struct CalendarEntry {
  CivilDate first, last;  // the same date for a single day; first after last covers no day
  DayKind kind = DayKind::DayOff;
  int weekday = kOwnWeekday;  // a workday's timetable, 0 Monday ... 6 Sunday, or kNoWeekdayNamed
  std::string description;

  bool IsRange() const { return !(first == last); }
  friend bool operator==(const CalendarEntry&, const CalendarEntry&) = default;
};

// "2027-01-01" or "2027-01-20~2027-02-25"; nothing when a date is not one.
std::string CalendarKeyText(const CivilDate& first, const CivilDate& last);
std::optional<std::pair<CivilDate, CivilDate>> ParseCalendarKey(std::string_view text);
// "周一" ... "周日"; the name of a weekday 0-6.
std::string WeekdayName(int weekday);

// The timetable of a new workday for which none was chosen ("本日"): a day
// of its own weekday, unless every day of it is a Saturday or a Sunday,
// whose own timetable rings nothing of a school week: then Monday's.
int DefaultWorkdayWeekday(const CivilDate& first, const CivilDate& last);

// An entry's workday value read into it: its weekday and description.
void ReadWorkdayValue(std::string_view value, CalendarEntry& entry);

}  // namespace qom
