/*
 * Checks the rule that decides whether a task plays on a date. Calendar text is parsed by
 * CalendarFile and indexed by CalendarIndex, which turns a date into DayFacts; PlaysOn weighs
 * those facts against a task's TaskDays, and PlaysOnDay takes the index and the date directly. The
 * cases fix which input wins: chosen dates first, then the season, days off and the weekday, where
 * a worked day takes the weekday named in the calendar. A last test covers finding the day on
 * which a run started from the time it ended.
 */
#include "tasks/day_rule.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/gbk_literals.h"

namespace qom {
namespace {

// 2027-01-01 is a Friday, 2027-02-14 a Sunday, 2027-02-20 a Saturday.
const char kCalendar[] =
    "[休息日]\r\n"
    "2026-12-31~2027-01-02=元旦\r\n"
    "2027-02-10~2027-02-17=春节\r\n"
    "2028-02-29=闰日\r\n"
    "[上班日]\r\n"
    "2027-02-14=周三 春节调休\r\n"
    "2027-02-20=周四 春节调休\r\n";

// Bit 0 is Monday and bit 6 is Sunday, so 0x1F sets bits 0 to 4, Monday to Friday.
constexpr uint8_t kMonToFri = 0x1F;
constexpr uint8_t kWednesday = 1 << 2, kThursday = 1 << 3, kSaturday = 1 << 5, kSunday = 1 << 6;

// Leaves the list of chosen dates empty, so weekdays, season and calendar decide; the chosen-dates
// test adds dates to the result.
TaskDays Days(uint8_t weekdays, bool skipDaysOff = false, std::optional<Season> season = std::nullopt) {
  return TaskDays{weekdays, skipDaysOff, season};
}

// A season is first month and day, then last month and day, with both ends included and no year.
// This one starts later in the year than it ends, so it runs over New Year: 5 January and 1
// October are inside, 1 May is not.
const Season kWinter{10, 1, 4, 30};
const Season kSummer{5, 1, 9, 30};
const Season kLeapDay{2, 29, 2, 29};
// Covers the whole year except 29 February, so only a leap year shows the gap between its end and
// its start.
const Season kMarchToFebruary28{3, 1, 2, 28};

struct RuleCase {
  const char* what;
  TaskDays days;
  CivilDate date;
  bool plays;
  // Comes last with a default so that only the cases needing an empty calendar have to spell it
  // out.
  bool withCalendar = true;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description; without it
// a failing parameter would be shown as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.what; }

class DayRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(DayRuleTest, DecidesWhetherTheTaskPlays) {
  const RuleCase& c = GetParam();
  // A default-built index stands for having no calendar entries, where each date counts as its own
  // weekday and none is a day off.
  const CalendarIndex calendar = c.withCalendar ? CalendarIndex(CalendarFile(kCalendar).Entries()) : CalendarIndex();
  EXPECT_EQ(PlaysOnDay(c.days, calendar, c.date), c.plays) << c.what;
}

// 2027-02-20 is a Saturday worked as a Thursday, so bit 3 is tested instead of bit 5: a Thursday
// task plays and a Saturday task does not. 2027-02-14 lies inside the days off from 02-10 to
// 02-17, yet its workday entry wins, and the 15th is off again. A day off silences a task only
// when its skip flag is set; with the flag clear, 2027-02-11 plays as the Thursday it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, DayRuleTest,
    testing::Values(
        RuleCase{"Monday, Monday to Friday", Days(kMonToFri), {2027, 3, 1}, true},
        RuleCase{"Friday, Monday to Friday", Days(kMonToFri), {2027, 3, 5}, true},
        RuleCase{"Saturday, Monday to Friday", Days(kMonToFri), {2027, 3, 6}, false},
        RuleCase{"Sunday, Monday to Friday", Days(kMonToFri), {2027, 3, 7}, false},
        RuleCase{"Sunday, Sunday only", Days(kSunday), {2027, 3, 7}, true},
        RuleCase{"no day ticked", Days(0), {2027, 3, 1}, false},
        RuleCase{"day off, box clear", Days(kMonToFri), {2027, 2, 11}, true},
        RuleCase{"day off, box ticked", Days(kMonToFri, true), {2027, 2, 11}, false},
        RuleCase{"weekend day off, every day, box ticked", Days(kAllWeekdays, true), {2027, 2, 13}, false},
        RuleCase{"Saturday worked as Thursday, Thursday only", Days(kThursday), {2027, 2, 20}, true},
        RuleCase{"Saturday worked as Thursday, Saturday only", Days(kSaturday), {2027, 2, 20}, false},
        RuleCase{"Saturday worked as Thursday, box ticked", Days(kMonToFri, true), {2027, 2, 20}, true},
        RuleCase{"workday inside days off, box ticked", Days(kMonToFri, true), {2027, 2, 14}, true},
        RuleCase{"workday inside days off, Wednesday only", Days(kWednesday, true), {2027, 2, 14}, true},
        RuleCase{"workday inside days off, Sunday only", Days(kSunday), {2027, 2, 14}, false},
        RuleCase{"the day after it is off again", Days(kMonToFri, true), {2027, 2, 15}, false},
        RuleCase{"winter season, January", Days(kMonToFri, false, kWinter), {2027, 1, 5}, true},
        RuleCase{"winter season, its first day", Days(kMonToFri, false, kWinter), {2027, 10, 1}, true},
        RuleCase{"winter season, its last day", Days(kMonToFri, false, kWinter), {2027, 4, 30}, true},
        RuleCase{"winter season, the day after", Days(kAllWeekdays, false, kWinter), {2027, 5, 1}, false},
        RuleCase{"winter season, June", Days(kMonToFri, false, kWinter), {2027, 6, 1}, false},
        RuleCase{"summer season, June", Days(kMonToFri, false, kSummer), {2027, 6, 1}, true},
        RuleCase{"summer season, New Year's Eve", Days(kAllWeekdays, false, kSummer), {2027, 12, 31}, false},
        RuleCase{"leap-day season on 29 February", Days(kAllWeekdays, false, kLeapDay), {2028, 2, 29}, true},
        RuleCase{"leap-day season on 28 February", Days(kAllWeekdays, false, kLeapDay), {2028, 2, 28}, false},
        RuleCase{"leap-day season on 1 March", Days(kAllWeekdays, false, kLeapDay), {2028, 3, 1}, false},
        RuleCase{"29 February is a day off", Days(kAllWeekdays, true), {2028, 2, 29}, false},
        RuleCase{"29 February past a season to 02-28", Days(kAllWeekdays, false, kMarchToFebruary28), {2028, 2, 29}, false},
        RuleCase{"28 February in a season to 02-28", Days(kAllWeekdays, false, kMarchToFebruary28), {2028, 2, 28}, true},
        RuleCase{"off range over the year's end, its first day", Days(kAllWeekdays, true), {2026, 12, 31}, false},
        RuleCase{"off range over the year's end, its last day", Days(kAllWeekdays, true), {2027, 1, 2}, false},
        RuleCase{"off range over the year's end, the day after", Days(kAllWeekdays, true), {2027, 1, 3}, true},
        RuleCase{"off range over the year's end, the day before", Days(kAllWeekdays, true), {2026, 12, 30}, true},
        RuleCase{"off range over the year's end, box clear", Days(kAllWeekdays), {2027, 1, 1}, true},
        RuleCase{"empty calendar: no day off", Days(kMonToFri, true), {2027, 2, 11}, true, false},
        RuleCase{"empty calendar: a Saturday is a Saturday", Days(kThursday), {2027, 2, 20}, false, false},
        RuleCase{"empty calendar: every day", kTaskDaysOfOldRows, {2027, 2, 20}, true, false}));

// Chosen dates win over the weekdays, the season, the days off and the
// workdays' timetables, and ring on no other day.
TEST(DayRuleTest, ChosenDatesRingOnThoseDatesOnly) {
  const CalendarIndex calendar(CalendarFile(kCalendar).Entries());
  // Takes the task by value, so each case changes its own copy. Dates are stored as day numbers,
  // which include the year; that is why 2027-06-07 does not ring on 2028-06-07.
  auto chosen = [](TaskDays days, std::vector<CivilDate> dates) {
    for (const CivilDate& d : dates) days.dates.push_back(DayNumber(d));
    return days;
  };
  const struct {
    const char* what;
    TaskDays days;
    CivilDate date;
    bool plays;
  } cases[] = {
      {"on a chosen weekday", chosen(Days(kMonToFri), {{2027, 3, 1}, {2027, 3, 2}}), {2027, 3, 2}, true},
      {"a day between them", chosen(Days(kAllWeekdays), {{2027, 3, 1}, {2027, 3, 3}}), {2027, 3, 2}, false},
      {"a Saturday chosen, weekdays only", chosen(Days(kMonToFri), {{2027, 3, 6}}), {2027, 3, 6}, true},
      {"no weekday ticked", chosen(Days(0), {{2027, 3, 6}}), {2027, 3, 6}, true},
      {"a day off, box ticked", chosen(Days(kMonToFri, true), {{2027, 2, 11}}), {2027, 2, 11}, true},
      {"outside its season", chosen(Days(kAllWeekdays, false, kSummer), {{2027, 1, 5}}), {2027, 1, 5}, true},
      {"a workday of another timetable", chosen(Days(kSaturday), {{2027, 2, 20}}), {2027, 2, 20}, true},
      {"the same month and day a year on", chosen(Days(kAllWeekdays), {{2027, 6, 7}}), {2028, 6, 7}, false},
      {"a weekday it would ring on", chosen(Days(kAllWeekdays), {{2027, 6, 7}}), {2027, 6, 8}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaysOnDay(c.days, calendar, c.date), c.plays) << c.what;
    // The same answer is expected with an empty index, since a task with chosen dates does not
    // depend on the calendar.
    EXPECT_EQ(PlaysOnDay(c.days, CalendarIndex(), c.date), c.plays) << c.what << ", without a calendar";
  }
}

TEST(DayRuleTest, LooksTheDayUpOnceForManyTasks) {
  const CalendarIndex calendar(CalendarFile(kCalendar).Entries());
  const DayFacts facts = calendar.Lookup(CivilDate{2027, 2, 20});
  // Not a day off, and the weekday to follow is 3, counting from Monday as 0: Thursday, although
  // the date is a Saturday. The same facts then serve both tasks below without another lookup.
  EXPECT_EQ(facts, (DayFacts{false, 3}));
  EXPECT_TRUE(PlaysOn(Days(kThursday), facts, {2027, 2, 20}));
  EXPECT_FALSE(PlaysOn(Days(kSaturday), facts, {2027, 2, 20}));
}

// 2027-06-07 is a Monday, 2027-06-12 a Saturday.
TEST(DayRuleTest, ADayWithoutBellsRingsAsADayOff) {
  // Two of the bell-free days overlap other entries: 06-10 is also a day off and 06-12 is also
  // worked as a Thursday. The overlaps show that the bell-free mark beats a workday entry for
  // tasks that skip days off, without erasing which weekday's timetable applies.
  const CalendarIndex calendar(CalendarFile("[休息日]\r\n2027-06-10=端午\r\n[上班日]\r\n2027-06-12=周四\r\n"
                                            "[停铃日]\r\n2027-06-07~2027-06-08=高考\r\n2027-06-10=端午考试\r\n"
                                            "2027-06-12=补考\r\n")
                                   .Entries());
  // With the flag clear the mark has no effect, and 06-12 is still decided as a Thursday: the
  // Thursday task plays and the Saturday task does not.
  const RuleCase cases[] = {
      {"停铃日, box ticked", Days(kMonToFri, true), {2027, 6, 7}, false},
      {"停铃日, its last day, box ticked", Days(kMonToFri, true), {2027, 6, 8}, false},
      {"停铃日, box clear", Days(kMonToFri), {2027, 6, 8}, true},
      {"the day after, box ticked", Days(kMonToFri, true), {2027, 6, 9}, true},
      {"停铃日 on a day off, box ticked", Days(kMonToFri, true), {2027, 6, 10}, false},
      {"停铃日 on a worked Saturday, box ticked", Days(kThursday, true), {2027, 6, 12}, false},
      {"停铃日 on a worked Saturday, box clear: its timetable", Days(kThursday), {2027, 6, 12}, true},
      {"停铃日 on a worked Saturday, box clear: not its own", Days(kSaturday), {2027, 6, 12}, false},
  };
  for (const RuleCase& c : cases) EXPECT_EQ(PlaysOnDay(c.days, calendar, c.date), c.plays) << c.what;
}

struct RunCase {
  CivilDate endDay;
  // Minutes since midnight, so 23 * 60 + 50 is 23:50 and an end of 10 is 00:10.
  int start, end;
  CivilDate startDay;
};

// Only an end strictly smaller than the start means midnight was crossed. A start of 1430 and an
// end of 10 on 2 March give 1 March, while equal times stay on the same day. Stepping back must
// also cross a year's end, from 2027-01-01 to 2026-12-31, and reach 29 February in a leap year.
TEST(DayRuleTest, ARunThatEndsBeforeItsStartTimeStartedTheDayBefore) {
  const RunCase cases[] = {
      {{2027, 3, 2}, 8 * 60, 8 * 60 + 1, {2027, 3, 2}},
      {{2027, 3, 2}, 8 * 60, 8 * 60, {2027, 3, 2}},
      {{2027, 3, 2}, 23 * 60 + 50, 10, {2027, 3, 1}},
      {{2027, 1, 1}, 23 * 60, 0, {2026, 12, 31}},
      {{2028, 3, 1}, 23 * 60, 30, {2028, 2, 29}},
  };
  for (const RunCase& c : cases) {
    EXPECT_EQ(StartDayOfRun(c.endDay, c.start, c.end), c.startDay) << c.endDay.year << "-" << c.endDay.month << "-" << c.endDay.day;
  }
}

}  // namespace
}  // namespace qom
