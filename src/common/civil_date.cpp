/*
 * Converts dates to day counts from 1970-01-01 and back, and derives weekdays from the counts. The
 * conversions do not check their input; IsValidDate does that separately.
 */
#include "common/civil_date.h"

namespace qom {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(const CivilDate& date) {
  return date.year >= 1 && date.year <= 9999 && date.day >= 1 && date.day <= DaysInMonth(date.year, date.month);
}

// Howard Hinnant's days_from_civil / civil_from_days: eras of 400 years,
// the year counted from March so the leap day falls at its end.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years shift first: -1 gives era -1, not 0.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 counts the days before month m: 31 for April.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

int32_t DayNumber(const CivilDate& date) {
  return static_cast<int32_t>(DaysFromCivil(date.year, date.month, date.day));
}

CivilDate DateOfDayNumber(int32_t days) {
  const int32_t z = days + 719468;
  const int32_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int32_t doe = z - era * 146097;
  // Removes leap days before dividing by 365: day 1460, a 29 February, gives 1459 / 365 = 3, not
  // 4.
  const int32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int32_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

// 1970-01-01 was a Thursday.
int WeekdayOf(int32_t dayNumber) {
  // The remainder can be negative: day -4 gives -1, then 6, a Sunday.
  const int32_t w = (dayNumber + 3) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

}  // namespace qom
