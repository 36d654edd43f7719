// Calendar dates without a time: day numbers, weekdays, month lengths.
#pragma once

#include <cstdint>

#include "common/clock.h"

namespace qom {

struct CivilDate {
  int year = 1970, month = 1, day = 1;

  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

bool IsLeapYear(int year);
// 0 for a month that does not exist.
int DaysInMonth(int year, int month);
bool IsValidDate(const CivilDate& date);

// Days since 1970-01-01 (negative before) of a proleptic Gregorian date. It
// gives a defined number for any field values, a month outside 1..12 included.
int64_t DaysFromCivil(int64_t year, int month, int day);
// The same for any valid date.
int32_t DayNumber(const CivilDate& date);
CivilDate DateOfDayNumber(int32_t days);

// 0 Monday ... 6 Sunday, the order of the day boxes.
int WeekdayOf(int32_t dayNumber);
inline int WeekdayOf(const CivilDate& date) { return WeekdayOf(DayNumber(date)); }

inline CivilDate DateOf(const LocalTime& time) { return {time.year, time.month, time.day}; }

}  // namespace qom
