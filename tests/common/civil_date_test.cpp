/*
 * Checks calendar arithmetic by walking a date forward one day at a time beside a plain counter,
 * then pins fixed points the walk cannot settle: day 0, weekday numbers, leap years and refused
 * dates.
 */
#include "common/civil_date.h"

#include <gtest/gtest.h>

namespace qom {
namespace {

TEST(CivilDateTest, DayNumbersRunThroughEveryDateInOrder) {
  // Day by day from 1600 to 2400: each date is the day after the one before.
  CivilDate date{1600, 1, 1};
  int32_t number = DayNumber(date);
  for (int i = 0; i < 292000; ++i) {
    ASSERT_TRUE(IsValidDate(date));
    ASSERT_EQ(DayNumber(date), number) << date.year << "-" << date.month << "-" << date.day;
    ASSERT_EQ(DateOfDayNumber(number), date);
    // The carry happens before the next check: 1600-02-29 becomes day 30, which exceeds 29, so the
    // date turns into 1600-03-01.
    if (++date.day > DaysInMonth(date.year, date.month)) {
      date.day = 1;
      if (++date.month > 12) {
        date.month = 1;
        ++date.year;
      }
    }
    ++number;
  }
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(DayNumber({1969, 12, 31}), -1);
}

TEST(CivilDateTest, Weekdays) {
  // Weekdays count from Monday as 0, so 1970-01-01, a Thursday, is 3. The 1969 Sunday has a
  // negative day number and must still give 6.
  struct Case {
    CivilDate date;
    int weekday;
  } cases[] = {
      {{1970, 1, 1}, 3}, {{1969, 12, 28}, 6}, {{2000, 2, 29}, 1}, {{2027, 1, 1}, 4},
      {{2027, 2, 7}, 6}, {{2026, 12, 21}, 0}, {{2028, 2, 29}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(WeekdayOf(c.date), c.weekday) << c.date.year << "-" << c.date.month << "-" << c.date.day;
}

TEST(CivilDateTest, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2028));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2027));
  EXPECT_EQ(DaysInMonth(2028, 2), 29);
  EXPECT_EQ(DaysInMonth(2027, 2), 28);
  EXPECT_EQ(DaysInMonth(2027, 4), 30);
  // A month outside 1 to 12 has no days.
  EXPECT_EQ(DaysInMonth(2027, 13), 0);
  EXPECT_FALSE(IsValidDate({2027, 2, 29}));
  EXPECT_FALSE(IsValidDate({2027, 0, 1}));
  EXPECT_FALSE(IsValidDate({0, 1, 1}));
  EXPECT_FALSE(IsValidDate({10000, 1, 1}));
  EXPECT_EQ(DateOf(LocalTime{2027, 3, 4, 23, 59, 59, 999}), (CivilDate{2027, 3, 4}));
}

}  // namespace
}  // namespace qom
