/*
 * Checks which year YearWithoutDaysOff reports as lacking days off, given a calendar and today's
 * date. The cases run small hand-made calendars against dates around the turn of the year, where
 * the answer moves from the current year to the next. Until the end of November the year asked
 * about is today's; from the first of December it is the one after.
 */
#include "tasks/calendar_coverage.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qom {
namespace {

// The kind defaults to a day off, since most of the calendars here need nothing else; the weekday
// and the description play no part in the cases.
CalendarEntry Entry(CivilDate first, CivilDate last, DayKind kind = DayKind::DayOff) {
  return CalendarEntry{first, last, kind, kOwnWeekday, ""};
}

// The days around the year's end, against calendars that end in different
// places.
TEST(CalendarCoverageTest, NamesTheYearOfTheBellsThatHasNoDayOff) {
  // The last day off is 2026-10-07, so the answer is 2027 both from December 2026 on and during
  // 2027 itself.
  const std::vector<CalendarEntry> to2026 = {Entry({2026, 1, 1}, {2026, 1, 1}), Entry({2026, 10, 1}, {2026, 10, 7})};
  const std::vector<CalendarEntry> to2027 = {Entry({2026, 10, 1}, {2026, 10, 7}), Entry({2027, 2, 6}, {2027, 2, 12})};
  // A winter break over the year's end counts for both years.
  const std::vector<CalendarEntry> overTheEnd = {Entry({2026, 12, 30}, {2027, 1, 2})};
  // Workdays, days without bells and entries of no day are no days off.
  const std::vector<CalendarEntry> noDaysOff = {Entry({2026, 5, 1}, {2026, 5, 1}),
                                                Entry({2027, 1, 3}, {2027, 1, 3}, DayKind::Workday),
                                                Entry({2027, 6, 7}, {2027, 6, 8}, DayKind::NoBells),
                                                Entry({2027, 3, 5}, {2027, 3, 1}),
                                                Entry({2027, 2, 30}, {2027, 2, 30})};
  // A row without a year expects no report. The rows refer to the calendars above instead of
  // copying them; the {} rows bind temporaries, which live as long as the array because it is
  // initialised with braces.
  const struct {
    const char* what;
    const std::vector<CalendarEntry>& entries;
    CivilDate today;
    std::optional<int> year;
  } cases[] = {
      {"November: the year has its days off", to2026, {2026, 11, 30}, std::nullopt},
      {"the first of December: next year has none", to2026, {2026, 12, 1}, 2027},
      {"New Year's Eve", to2026, {2026, 12, 31}, 2027},
      {"New Year's Day: none this year", to2026, {2027, 1, 1}, 2027},
      {"in the middle of a year without any", to2026, {2027, 7, 1}, 2027},
      {"December with next year's arrangement", to2027, {2026, 12, 21}, std::nullopt},
      {"the year of the arrangement", to2027, {2027, 3, 1}, std::nullopt},
      {"its December: the year after has none", to2027, {2027, 12, 1}, 2028},
      {"a range over the year's end, in December", overTheEnd, {2026, 12, 21}, std::nullopt},
      {"a range over the year's end, in January", overTheEnd, {2027, 1, 10}, std::nullopt},
      {"a range over the year's end, its next December", overTheEnd, {2027, 12, 1}, 2028},
      {"other kinds and broken entries count for nothing", noDaysOff, {2027, 1, 10}, 2027},
      {"an empty calendar", {}, {2026, 6, 1}, 2026},
      {"an empty calendar in December: next year first", {}, {2026, 12, 21}, 2027},
  };
  // For example, to2027 on 2027-03-01 finds the February break and reports nothing, while on
  // 2027-12-01 the same calendar is asked about 2028 and reports it.
  for (const auto& c : cases) EXPECT_EQ(YearWithoutDaysOff(c.entries, c.today), c.year) << c.what;
}

}  // namespace
}  // namespace qom
