/*
 * Checks the search for the next bell and the text that announces it. Task rows and a list of
 * their days are compiled into tasks, FindNextBell searches these against a calendar and a local
 * time, and NextBellText or NextBellLine words the result. Comparing the whole text checks both
 * which bell was found and how its day is written. One table covers most of the rules, and the
 * tests after it cover days without bells, rows lacking a days entry and the countdown of the last
 * hour.
 */
#include "schedule/next_bell.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/gbk_literals.h"

namespace qom {
namespace {

// 2026-12-21 is a Monday, 2026-12-25 a Friday, 2027-01-02 a Saturday.
const char kCalendar[] =
    "[休息日]\r\n"
    "2026-12-22=一天假\r\n"
    "2027-01-01=元旦\r\n"
    "[上班日]\r\n"
    "2027-01-02=周一 调休\r\n";

// One bit for each weekday with Monday lowest, so 0x1F (binary 11111) is Monday to Friday and 1 is
// Monday alone.
constexpr uint8_t kMonToFri = 0x1F, kMonday = 1;

// Days that ring on the chosen dates only, whatever weekdays they keep.
TaskDays Chosen(std::vector<CivilDate> dates, uint8_t weekdays = kAllWeekdays) {
  // The second field makes the task skip days off, yet a chosen date wins over it: the table
  // expects a bell on 2027-01-01, which the calendar lists as a day off.
  TaskDays days{weekdays, true, std::nullopt};
  for (const CivilDate& d : dates) days.dates.push_back(DayNumber(d));
  return days;
}

// A short form of one table row for the cases, not the compiled task. The days are kept beside it
// because they reach CompileTasks in a list of their own.
struct Task {
  const char* id;
  const char* start;
  bool enabled = true;
  TaskDays days = kTaskDaysOfOldRows;
  // The expected lines show the file name without its folder and without the 14 digits in front,
  // so this path reads 上课铃.mp3, while C:\b.mp3 reads b.mp3.
  const char* music = "D:\\广播\\QOMdata\\sound\\20260105074512上课铃.mp3";
};

// The default of 30 seconds puts the current minute past its first second, so a bell in that very
// minute is already over. Cases about that limit give the second themselves.
LocalTime At(int year, int month, int day, int hour, int minute, int second = 30) {
  return {year, month, day, hour, minute, second, 0};
}

struct NextBellCase {
  const char* what;
  std::vector<Task> tasks;
  LocalTime now;
  // The date is written only as far as needed: a bell today has the weekday alone, one on another
  // day adds month and day, and one a full year ahead adds the year. The turn of the year alone
  // does not: 2027-01-02 seen from 2026-12-28 is 周六 01-02.
  const char* expected;
  // False searches with an empty calendar. The Monday task then waits from 2026-12-28 until 01-04,
  // where the calendar would let it ring on the swapped Saturday 01-02.
  bool withCalendar = true;
};

// Some limits these cases fix: of two rows in the same minute the later row wins, whatever the
// ids. A bell 365 days ahead is still found, but the next 29 February, 435 days after 2026-12-21,
// is not. A time needs both parts within range, so "8", "9:60" and "25:00" never ring, while
// "10:5" is 10:05 and "x:y" counts as 00:00.
const NextBellCase kCases[] = {
    {"later today", {{"1", "8:00"}}, At(2026, 12, 21, 7, 59), "下次广播：周一 08:00 任务ID：1 上课铃.mp3"},
    {"the current minute during its first second",
     {{"1", "08:00"}},
     At(2026, 12, 21, 8, 0, 0),
     "下次广播：周一 08:00 任务ID：1 上课铃.mp3"},
    {"the current minute once its first second has passed",
     {{"1", "08:00"}},
     At(2026, 12, 21, 8, 0, 1),
     "下次广播：周二 12-22 08:00 任务ID：1 上课铃.mp3"},
    {"the earliest of several, not the first row",
     {{"1", "12:00"}, {"2", "9:05"}, {"3", "10:00"}},
     At(2026, 12, 21, 9, 0),
     "下次广播：周一 09:05 任务ID：2 上课铃.mp3"},
    {"a disabled task is passed over",
     {{"1", "9:00", false}, {"2", "10:00"}},
     At(2026, 12, 21, 8, 0),
     "下次广播：周一 10:00 任务ID：2 上课铃.mp3"},
    {"the same minute: the later row is heard",
     {{"5", "9:00", true, kTaskDaysOfOldRows, "C:\\a.mp3"}, {"2", "9:00", true, kTaskDaysOfOldRows, "C:\\b.mp3"}},
     At(2026, 12, 21, 8, 0),
     "下次广播：周一 09:00 任务ID：2 b.mp3"},
    {"the same minute tomorrow: the later row is heard",
     {{"5", "7:00", true, kTaskDaysOfOldRows, "C:\\a.mp3"}, {"2", "7:00", true, kTaskDaysOfOldRows, "C:\\b.mp3"}},
     At(2026, 12, 21, 8, 0),
     "下次广播：周二 12-22 07:00 任务ID：2 b.mp3"},
    {"no enabled task", {{"1", "9:00", false}}, At(2026, 12, 21, 8, 0), "下次广播：无"},
    {"an empty table", {}, At(2026, 12, 21, 8, 0), "下次广播：无"},
    {"a task without music", {{"4", "9:00", true, kTaskDaysOfOldRows, ""}}, At(2026, 12, 21, 8, 0),
     "下次广播：周一 09:00 任务ID：4"},
    {"weekdays only: Friday evening to Monday",
     {{"1", "7:30", true, {kMonToFri, false, std::nullopt}}},
     At(2026, 12, 25, 18, 0),
     "下次广播：周一 12-28 07:30 任务ID：1 上课铃.mp3"},
    {"a day off of the calendar is skipped by a task that skips days off",
     {{"1", "7:00", true, kTaskDaysOfNewTask}},
     At(2026, 12, 21, 9, 0),
     "下次广播：周三 12-23 07:00 任务ID：1 上课铃.mp3"},
    {"a day off still rings a task that does not skip days off",
     {{"1", "7:00", true, kTaskDaysOfOldRows}},
     At(2026, 12, 21, 9, 0),
     "下次广播：周二 12-22 07:00 任务ID：1 上课铃.mp3"},
    {"over the new year to a swapped workday with Monday's timetable",
     {{"1", "8:00", true, {kMonday, true, std::nullopt}}},
     At(2026, 12, 28, 9, 0),
     "下次广播：周六 01-02 08:00 任务ID：1 上课铃.mp3"},
    {"without the calendar the same task waits for Monday",
     {{"1", "8:00", true, {kMonday, true, std::nullopt}}},
     At(2026, 12, 28, 9, 0),
     "下次广播：周一 01-04 08:00 任务ID：1 上课铃.mp3",
     false},
    {"a season that begins in spring",
     {{"1", "8:00", true, {kAllWeekdays, false, Season{3, 1, 5, 31}}}},
     At(2026, 12, 21, 9, 0),
     "下次广播：周一 03-01 08:00 任务ID：1 上课铃.mp3"},
    {"a year ahead names the year",
     {{"1", "8:00", true, {kAllWeekdays, false, Season{12, 21, 12, 21}}}},
     At(2026, 12, 21, 9, 0),
     "下次广播：周二 2027-12-21 08:00 任务ID：1 上课铃.mp3"},
    {"a leap day more than the search looks ahead counts as none",
     {{"1", "8:00", true, {kAllWeekdays, false, Season{2, 29, 2, 29}}}},
     At(2026, 12, 21, 9, 0),
     "下次广播：无"},
    {"a chosen date later this week, not today though its weekday rings",
     {{"1", "8:00", true, Chosen({{2026, 12, 24}})}},
     At(2026, 12, 21, 7, 0),
     "下次广播：周四 12-24 08:00 任务ID：1 上课铃.mp3"},
    {"a chosen date today",
     {{"1", "8:00", true, Chosen({{2026, 12, 21}, {2026, 12, 24}})}},
     At(2026, 12, 21, 7, 0),
     "下次广播：周一 08:00 任务ID：1 上课铃.mp3"},
    {"a chosen date that is a day off and a Saturday of a weekday task",
     {{"1", "8:00", true, Chosen({{2027, 1, 1}}, kMonToFri)}},
     At(2026, 12, 28, 9, 0),
     "下次广播：周五 01-01 08:00 任务ID：1 上课铃.mp3"},
    {"chosen dates all past: none",
     {{"1", "8:00", true, Chosen({{2026, 12, 20}, {2026, 12, 21}})}},
     At(2026, 12, 21, 9, 0),
     "下次广播：无"},
    {"two chosen-date tasks of the same weekdays are not one group",
     {{"1", "8:00", true, Chosen({{2026, 12, 30}})}, {"2", "9:00", true, Chosen({{2026, 12, 23}})}},
     At(2026, 12, 21, 9, 0),
     "下次广播：周三 12-23 09:00 任务ID：2 上课铃.mp3"},
    {"a normal task still rings by its weekdays beside a chosen-date one",
     {{"1", "7:00", true, Chosen({{2026, 12, 30}})}, {"2", "8:00", true, {kMonToFri, true, std::nullopt}}},
     At(2026, 12, 21, 9, 0),
     "下次广播：周三 12-23 08:00 任务ID：2 上课铃.mp3"},
    {"time texts that name no minute never ring",
     {{"1", "25:00"}, {"2", "8"}, {"3", ""}, {"4", "9:60"}, {"5", "-1:30"}, {"6", "10:5"}},
     At(2026, 12, 21, 8, 0),
     "下次广播：周一 10:05 任务ID：6 上课铃.mp3"},
    {"a text whose parts are no numbers reads as 00:00, as the minute check reads it",
     {{"1", "x:y"}},
     At(2026, 12, 21, 8, 0),
     "下次广播：周二 12-22 00:00 任务ID：1 上课铃.mp3"},
};

class NextBellTableTest : public ::testing::TestWithParam<NextBellCase> {};

TEST_P(NextBellTableTest, GivesTheLineOfTheBellThatIsHeardNext) {
  const NextBellCase& c = GetParam();
  TaskRows rows;
  // Filled in step with rows, since a days entry belongs to the row at the same position.
  TaskDaysList days;
  for (const Task& task : c.tasks) {
    TaskRow row;
    row.Cell(Column::TaskId) = task.id;
    row.Cell(Column::StartTime) = task.start;
    row.Cell(Column::EndTime) = "23:59";
    row.Cell(Column::MusicPath) = task.music;
    // Whether a task is enabled is carried by the row's state image, not by a cell.
    row.stateImage = StateImageForFlag(task.enabled ? 1 : 0);
    rows.push_back(row);
    days.push_back(task.days);
  }
  const CalendarIndex calendar =
      c.withCalendar ? CalendarIndex(CalendarFile(kCalendar).Entries()) : CalendarIndex();
  const Tasks tasks = CompileTasks(rows, days);
  // The bell that is found refers to its task by row index, so the text must be made from the same
  // compiled tasks. It also needs the same time, which decides whether the day has to be named.
  EXPECT_EQ(NextBellText(FindNextBell(tasks, calendar, c.now), tasks, c.now), c.expected) << c.what;
}

// Without a name generator the cases are only numbered, so the message printed from what tells
// which one failed.
INSTANTIATE_TEST_SUITE_P(Cases, NextBellTableTest, ::testing::ValuesIn(kCases));

// A 停铃日 is a day off for the bells: a task kept off days off is passed
// over as on a holiday, the others still ring; the same on a workday's
// timetable (2027-01-02, a Saturday worked as a Monday).
TEST(NextBellTest, ADayWithoutBellsSkipsTheTasksKeptOffDaysOff) {
  // 2027-01-02 stands in two sections, as a workday on Monday's timetable and as a day without
  // bells, so both rules meet on one date.
  const CalendarIndex calendar(
      CalendarFile("[上班日]\r\n2027-01-02=周一 调休\r\n[停铃日]\r\n2026-12-21=期末考试\r\n2027-01-02=补考\r\n").Entries());
  // At 2027-01-01 09:00 that day's 8:00 has passed, which makes Saturday 01-02 the next candidate.
  // The task that skips days off moves on to Monday 01-04; the other rings on Saturday.
  const struct {
    const char* what;
    bool skipDaysOff;
    LocalTime now;
    const char* expected;
  } cases[] = {
      {"kept off days off: the day after", true, At(2026, 12, 21, 7, 0), "下次广播：周二 12-22 08:00 任务ID：1 上课铃.mp3"},
      {"rings on days off: today", false, At(2026, 12, 21, 7, 0), "下次广播：周一 08:00 任务ID：1 上课铃.mp3"},
      {"kept off days off, a worked Saturday: the Monday after", true, At(2027, 1, 1, 9, 0),
       "下次广播：周一 01-04 08:00 任务ID：1 上课铃.mp3"},
      {"rings on days off, a worked Saturday", false, At(2027, 1, 1, 9, 0),
       "下次广播：周六 01-02 08:00 任务ID：1 上课铃.mp3"},
  };
  for (const auto& c : cases) {
    TaskRows rows(1);
    rows[0].Cell(Column::TaskId) = "1";
    rows[0].Cell(Column::StartTime) = "8:00";
    rows[0].Cell(Column::EndTime) = "23:59";
    rows[0].Cell(Column::MusicPath) = "D:\\广播\\QOMdata\\sound\\20260105074512上课铃.mp3";
    rows[0].stateImage = StateImageForFlag(1);
    // The mask has no Saturday, so a bell on 2027-01-02 can come only from the Monday timetable
    // that the calendar gives that day.
    const Tasks tasks = CompileTasks(rows, TaskDaysList{TaskDays{kMonToFri, c.skipDaysOff, std::nullopt}});
    EXPECT_EQ(NextBellText(FindNextBell(tasks, calendar, c.now), tasks, c.now), c.expected) << c.what;
  }
}

// Rows the days list does not reach yet (a table older than its days file)
// play every day.
TEST(NextBellTest, RowsBeyondTheDaysListPlayEveryDay) {
  TaskRows rows(2);
  rows[0].Cell(Column::StartTime) = "7:00";
  rows[0].Cell(Column::TaskId) = "1";
  rows[1].Cell(Column::StartTime) = "9:00";
  rows[1].Cell(Column::TaskId) = "2";
  rows[0].stateImage = rows[1].stateImage = StateImageForFlag(1);
  // One entry for two rows leaves row 1 without days of its own, and it must still be found for
  // today.
  const TaskDaysList days{TaskDays{0, false, std::nullopt}};  // row 0 never plays
  const std::optional<NextBell> bell = FindNextBell(CompileTasks(rows, days), CalendarIndex(), At(2026, 12, 21, 8, 0));
  // Stops the test here when there is no bell, because the lines below dereference the optional.
  ASSERT_TRUE(bell.has_value());
  EXPECT_EQ(bell->row, 1u);
  // Minutes are counted from midnight, so 9:00 is 540.
  EXPECT_EQ(bell->minuteOfDay, 9 * 60);
  EXPECT_EQ(bell->dayNumber, DayNumber({2026, 12, 21}));
}

// The Home tab's line counts down in the last hour before the bell, the
// seconds rounded up; an hour or more ahead it is the plain line.
TEST(NextBellLine, CountsDownInTheLastHour) {
  TaskRow row;
  row.Cell(Column::TaskId) = "1";
  row.Cell(Column::StartTime) = "9:00";
  row.Cell(Column::MusicPath) = "D:\\广播\\QOMdata\\sound\\20260105074512上课铃.mp3";
  row.stateImage = StateImageForFlag(1);
  TaskRow late = row;
  late.Cell(Column::TaskId) = "2";
  // Ten past midnight, so that a countdown begun at 23:59:30 crosses into the next day.
  late.Cell(Column::StartTime) = "0:10";
  // At 8:55:55.002 the bell is 4 minutes 4.998 seconds away, shown as 4 分 05 秒, the same as at
  // 8:55:55.000. Exactly 60 minutes ahead still gives the plain line. The countdown form leaves
  // out weekday and date, even over midnight. During the bell's own first second it stays at zero,
  // and from 9:00:01 the next day's bell is the one named.
  const struct {
    const char* what;
    TaskRows rows;
    LocalTime now;
    const char* line;
  } cases[] = {
      {"four minutes and a few seconds", {row}, {2026, 12, 21, 8, 55, 55, 2}, "下次广播：09:00 任务ID：1 上课铃.mp3（还有 4 分 05 秒）"},
      {"on a second's boundary", {row}, {2026, 12, 21, 8, 55, 55, 0}, "下次广播：09:00 任务ID：1 上课铃.mp3（还有 4 分 05 秒）"},
      {"just under an hour", {row}, {2026, 12, 21, 8, 0, 1, 2}, "下次广播：09:00 任务ID：1 上课铃.mp3（还有 59 分 59 秒）"},
      {"an hour ahead", {row}, {2026, 12, 21, 8, 0, 0, 0}, "下次广播：周一 09:00 任务ID：1 上课铃.mp3"},
      {"the bell's own first second", {row}, {2026, 12, 21, 9, 0, 0, 500}, "下次广播：09:00 任务ID：1 上课铃.mp3（还有 0 分 00 秒）"},
      {"over midnight", {late}, {2026, 12, 21, 23, 59, 30, 0}, "下次广播：00:10 任务ID：2 上课铃.mp3（还有 10 分 30 秒）"},
      {"tomorrow, far ahead", {row}, {2026, 12, 21, 9, 0, 1, 0}, "下次广播：周二 12-22 09:00 任务ID：1 上课铃.mp3"},
      {"no bell", {}, {2026, 12, 21, 9, 0, 1, 0}, "下次广播：无"},
  };
  for (const auto& c : cases) {
    // No days list is given, so the rows ring daily: once 9:00:01 is reached the answer is
    // Tuesday's 9:00.
    const Tasks tasks = CompileTasks(c.rows);
    const std::optional<NextBell> bell = FindNextBell(tasks, CalendarIndex(), c.now);
    // The optional is passed on unchecked, since an empty one has a line of its own, 下次广播：无.
    EXPECT_EQ(NextBellLine(bell, tasks, c.now), c.line) << c.what;
  }
}

}  // namespace
}  // namespace qom
