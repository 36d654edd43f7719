// Which bell rings next: the earliest start of an enabled task on a day it
// plays by the day rule, and the line that says so on the Home tab and in
// the tray's tooltip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/clock.h"
#include "tasks/calendar.h"
#include "tasks/task_days.h"
#include "tasks/task.h"

namespace qom {

// How far ahead the search looks: today and the 371 days after it. Every
// month and day comes round once within 366 days, and a season of at least
// a week that begins then still holds every weekday before the end, so any
// task with such a season (or none) is found. A task that plays more rarely
// (only on 02-29, or a season of a few days that misses its weekday this
// year) may lie beyond and then counts as no bell; so does a chosen date
// further ahead.
inline constexpr int kNextBellDaysAhead = 371;

struct NextBell {
  int32_t dayNumber = 0;  // DayNumber of the day it rings
  int minuteOfDay = 0;
  size_t row = 0;         // the row that is heard: the last of those starting in that minute
};

// The next start at or after now. The minute now lies in still counts while
// its first second lasts (the scheduler starts its tasks then); after that
// it has passed. row is the index in tasks.
std::optional<NextBell> FindNextBell(const Tasks& tasks, const CalendarIndex& calendar, const LocalTime& now);

// "下次广播：周二 08:00 任务ID：1 上课铃.mp3": the weekday, the date ("12-22", with
// the year when a year or more ahead, where the month and day alone would
// read as a nearer day) only when it is not today, the time, the task's ID
// and its music file's name as the user chose it (without the sound
// library's import stamp); "下次广播：无" when there is none.
std::string NextBellText(const std::optional<NextBell>& bell, const Tasks& tasks, const LocalTime& now);

// A bell less than this far away shows the time left, second by second.
inline constexpr int64_t kNextBellCountdownMs = 60 * 60 * 1000;

// The milliseconds from now to the first second of the bell's minute (0
// while that second lasts); none without a bell.
std::optional<int64_t> MsUntilBell(const std::optional<NextBell>& bell, const LocalTime& now);
// Whether the line counts down at now.
bool NextBellCountsDown(const std::optional<NextBell>& bell, const LocalTime& now);

// The Home tab's line: NextBellText, or while the bell is less than an hour
// away its time, task and music and the time left, in seconds rounded up:
// "下次广播：09:00 任务ID：1 上课铃.mp3（还有 4 分 05 秒）".
std::string NextBellLine(const std::optional<NextBell>& bell, const Tasks& tasks, const LocalTime& now);

}  // namespace qom
