#include "tasks/official_calendar.h"

#include <gtest/gtest.h>

#include <string>

#include "common/gbk_literals.h"
#include "tasks/day_rule.h"

namespace qom {
namespace {

const char* const kNames[] = {"春节", "元旦", "中秋", "国庆节"};

OfficialDay Day(int year, int month, int day, OfficialDayKind kind, uint8_t holiday) {
  return OfficialDay{static_cast<int16_t>(year), static_cast<int8_t>(month), static_cast<int8_t>(day), kind, holiday};
}

CalendarEntry Entry(CivilDate first, CivilDate last, DayKind kind, int weekday, std::string description) {
  return CalendarEntry{first, last, kind, weekday, std::move(description)};
}

constexpr auto kOff = OfficialDayKind::DayOff;
constexpr auto kLieu = OfficialDayKind::DayInLieu;
constexpr auto kWork = OfficialDayKind::Workday;

TEST(OfficialCalendarTest, CollapsesDaysOffAndPairsWorkdaysWithTheirDaysInLieu) {
  // 2026: the Spring Festival from Sunday 02-15 to Monday 02-23, worked on
  // Saturdays 02-14 and 02-28 for Friday 02-20 and Monday 02-23. A made-up
  // third workday has no day in lieu left: its own weekday.
  const OfficialDay days[] = {
      Day(2026, 2, 14, kWork, 0),  Day(2026, 2, 15, kOff, 0),   Day(2026, 2, 16, kOff, 0),
      Day(2026, 2, 17, kOff, 0),   Day(2026, 2, 18, kOff, 0),   Day(2026, 2, 19, kOff, 0),
      Day(2026, 2, 20, kLieu, 0),  Day(2026, 2, 21, kOff, 0),   Day(2026, 2, 22, kOff, 0),
      Day(2026, 2, 23, kLieu, 0),  Day(2026, 2, 28, kWork, 0),  Day(2026, 3, 1, kWork, 0),
  };
  EXPECT_EQ(OfficialCalendarEntries(days, kNames, 2026),
            (std::vector<CalendarEntry>{Entry({2026, 2, 14}, {2026, 2, 14}, DayKind::Workday, 4, "春节调休"),
                                        Entry({2026, 2, 15}, {2026, 2, 23}, DayKind::DayOff, kOwnWeekday, "春节"),
                                        Entry({2026, 2, 28}, {2026, 2, 28}, DayKind::Workday, 0, "春节调休"),
                                        Entry({2026, 3, 1}, {2026, 3, 1}, DayKind::Workday, 6, "春节调休")}));
}

TEST(OfficialCalendarTest, HolidaysThatFollowEachOtherAreOneRangeAndPairingStaysWithinAHoliday) {
  // 2023: Mid-autumn 09-29, National Day 09-30 to 10-06 with days in lieu
  // 10-05 (Thursday) and 10-06 (Friday) for Saturday 10-07 and Sunday
  // 10-08. A New Year workday before the year and its day in lieu in the
  // next one pair across the year's end; a workday of another holiday
  // months later pairs with nothing.
  const OfficialDay days[] = {
      Day(2023, 9, 29, kOff, 2),   Day(2023, 9, 30, kOff, 3),   Day(2023, 10, 1, kOff, 3),
      Day(2023, 10, 2, kOff, 3),   Day(2023, 10, 3, kOff, 3),   Day(2023, 10, 4, kOff, 3),
      Day(2023, 10, 5, kLieu, 3),  Day(2023, 10, 6, kLieu, 3),  Day(2023, 10, 7, kWork, 3),
      Day(2023, 10, 8, kWork, 3),  Day(2023, 12, 31, kWork, 1), Day(2024, 1, 1, kOff, 1),
      Day(2024, 1, 2, kLieu, 1),   Day(2024, 5, 11, kWork, 3),
  };
  EXPECT_EQ(OfficialCalendarEntries(days, kNames, 2023),
            (std::vector<CalendarEntry>{Entry({2023, 9, 29}, {2023, 10, 6}, DayKind::DayOff, kOwnWeekday, "中秋、国庆节"),
                                        Entry({2023, 10, 7}, {2023, 10, 7}, DayKind::Workday, 3, "国庆节调休"),
                                        Entry({2023, 10, 8}, {2023, 10, 8}, DayKind::Workday, 4, "国庆节调休"),
                                        Entry({2023, 12, 31}, {2023, 12, 31}, DayKind::Workday, 1, "元旦调休"),
                                        Entry({2024, 1, 1}, {2024, 1, 2}, DayKind::DayOff, kOwnWeekday, "元旦"),
                                        Entry({2024, 5, 11}, {2024, 5, 11}, DayKind::Workday, 5, "国庆节调休")}));
  // From 2024 on: what ends before it is left out, its pairing is not.
  const std::vector<CalendarEntry> from2024 = OfficialCalendarEntries(days, kNames, 2024);
  ASSERT_EQ(from2024.size(), 2u);
  EXPECT_EQ(from2024[0].first, (CivilDate{2024, 1, 1}));
}

TEST(OfficialCalendarTest, TheCarriedDataIsSortedAndOfKnownHolidays) {
  const auto days = OfficialDays();
  ASSERT_GT(days.size(), 700u);
  for (size_t i = 0; i < days.size(); ++i) {
    const CivilDate date{days[i].year, days[i].month, days[i].day};
    ASSERT_TRUE(IsValidDate(date)) << i;
    ASSERT_LT(days[i].holiday, OfficialHolidayNames().size()) << i;
    if (i > 0) {
      ASSERT_LT(DayNumber({days[i - 1].year, days[i - 1].month, days[i - 1].day}), DayNumber(date)) << i;
    }
  }
  EXPECT_EQ(std::string(OfficialHolidayNames()[0]), "元旦");
  EXPECT_EQ(std::string(OfficialDataSource()).rfind("chinese-days ", 0), 0u);
}

TEST(OfficialCalendarTest, TheFirstStartFileHoldsTheOfficialDaysFromThePreviousYearOn) {
  const CalendarFile file = OfficialCalendarFile({2027, 3, 1});
  const std::string& bytes = file.Bytes();
  EXPECT_EQ(bytes.rfind("[休息日]\r\n2026-01-01~2026-01-03=元旦\r\n2026-02-15~2026-02-23=春节\r\n", 0), 0u);
  EXPECT_NE(bytes.find("[上班日]\r\n2026-01-04=周五 元旦调休\r\n2026-02-14=周五 春节调休\r\n2026-02-28=周一 春节调休\r\n"),
            std::string::npos);
  EXPECT_EQ(bytes.find("2025-"), std::string::npos);
  EXPECT_EQ(file.IgnoredLineCount(), 0u);
  // It reads back as it was built, and rings as the State Council decided.
  EXPECT_EQ(CalendarFile(bytes).Entries(), file.Entries());
  const CalendarIndex index(file.Entries());
  EXPECT_EQ(index.Lookup(CivilDate{2026, 2, 14}), (DayFacts{false, 4}));
  EXPECT_TRUE(index.IsDayOff({2026, 10, 1}));
  EXPECT_FALSE(PlaysOnDay(kTaskDaysOfNewTask, index, {2026, 10, 1}));
  EXPECT_TRUE(PlaysOnDay(TaskDays{0x1F, true, std::nullopt}, index, {2026, 9, 20}));  // a Sunday worked
}

}  // namespace
}  // namespace qom
