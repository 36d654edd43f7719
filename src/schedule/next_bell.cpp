/*
 * Finds the next start among the tasks and puts it into words. FindNextBell gathers the ringing
 * rows into groups that share their days, checks today start by start, then walks the later days
 * with each group's earliest start only. The result holds a row index, so the text functions need
 * the same tasks it was found in. MsUntilBell gives the time left, by which NextBellLine chooses
 * its wording.
 */
#include "schedule/next_bell.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "common/civil_date.h"
#include "common/gbk_literals.h"
#include "common/text.h"
#include "tasks/day_rule.h"
#include "tasks/music_name.h"

namespace qom {
namespace {

// Rows of the same days are looked at once per day: tables have few kinds of
// days however many rows they hold.
uint32_t DaysKey(const TaskDays& days) {
  // Each field has bits of its own, so rows share a key only if weekdays, days off and season all
  // agree. A season from 03-01 to 06-30 adds 3 << 9, 1 << 13, 6 << 18 and 30 << 22 to the season
  // bit. Chosen dates are not in the key, which is why rows that have them must not be looked up
  // by it.
  uint32_t key = days.weekdays & kAllWeekdays;
  key |= (days.skipDaysOff ? 1u : 0u) << 7;
  if (days.season) {
    const Season& s = *days.season;
    key |= 1u << 8;
    key |= static_cast<uint32_t>(s.firstMonth & 0xF) << 9;
    key |= static_cast<uint32_t>(s.firstDay & 0x1F) << 13;
    key |= static_cast<uint32_t>(s.lastMonth & 0xF) << 18;
    key |= static_cast<uint32_t>(s.lastDay & 0x1F) << 22;
  }
  return key;
}

struct DaysGroup {
  TaskDays days;
  // One past the last minute of a day, 1439, so the first row added always replaces it.
  int firstMinute = 24 * 60;  // the group's earliest start
  size_t rowAtFirst = 0;      // the last row starting then
};

struct Start {
  int minute;
  size_t row;
  size_t group;
};

// Earlier minute wins; in the same minute the later row is the one heard.
bool Earlier(int minute, size_t row, int bestMinute, size_t bestRow) {
  // With rows 2 and 5 both at minute 480, row 5 wins.
  return minute < bestMinute || (minute == bestMinute && row > bestRow);
}

// "09:00 任务ID：1 上课铃.mp3"
std::string TimeAndTask(const NextBell& bell, const Tasks& tasks) {
  std::string text = TwoDigits(bell.minuteOfDay / 60) + ":" + TwoDigits(bell.minuteOfDay % 60);
  const Task& task = tasks[bell.row];
  text += " 任务ID：" + task.id;
  const std::string name = ChosenMusicName(task.musicPath);
  if (!name.empty()) text += " " + name;
  return text;
}

}  // namespace

std::optional<NextBell> FindNextBell(const Tasks& tasks, const CalendarIndex& calendar, const LocalTime& now) {
  std::vector<DaysGroup> groups;
  std::unordered_map<uint32_t, size_t> groupOfKey;
  std::vector<Start> starts;
  for (size_t row = 0; row < tasks.size(); ++row) {
    if (!tasks[row].rings) continue;
    const std::optional<int>& minute = tasks[row].startMinute;
    if (!minute) continue;
    const TaskDays& rowDays = tasks[row].days;
    // A row of chosen dates is a group of its own: such rows are few.
    size_t groupIndex = groups.size();
    if (rowDays.HasChosenDates()) {
      groups.push_back({rowDays});
    } else {
      // groups.size() is read before the push, so it is the index the new group is about to get.
      const auto [it, added] = groupOfKey.try_emplace(DaysKey(rowDays), groups.size());
      if (added) groups.push_back({rowDays});
      groupIndex = it->second;
    }
    DaysGroup& group = groups[groupIndex];
    if (Earlier(*minute, row, group.firstMinute, group.rowAtFirst)) {
      group.firstMinute = *minute;
      group.rowAtFirst = row;
    }
    starts.push_back({*minute, row, groupIndex});
  }
  if (starts.empty()) return std::nullopt;

  const int32_t today = DayNumber(DateOf(now));
  {
    const CivilDate date = DateOf(now);
    const DayFacts facts = calendar.Lookup(today);
    std::vector<char> playsToday(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) playsToday[g] = PlaysOn(groups[g].days, facts, date);
    // At 08:00:00.500 this is 480 and an 08:00 bell still counts; at 08:00:01 it is 481. At
    // 23:59:30 it is 1440, which no start reaches, so the search moves on to tomorrow.
    const int from = now.hour * 60 + now.minute + (now.second == 0 ? 0 : 1);
    std::optional<NextBell> best;
    // Today needs every start, not just each group's first: at noon a group's 08:00 has passed
    // while its 15:00 is still to come.
    for (const Start& start : starts) {
      if (start.minute < from || !playsToday[start.group]) continue;
      if (!best || Earlier(start.minute, start.row, best->minuteOfDay, best->row)) {
        best = NextBell{today, start.minute, start.row};
      }
    }
    if (best) return best;
  }

  for (int32_t day = today + 1; day <= today + kNextBellDaysAhead; ++day) {
    const CivilDate date = DateOfDayNumber(day);
    const DayFacts facts = calendar.Lookup(day);
    std::optional<NextBell> best;
    for (const DaysGroup& group : groups) {
      // A later day lies wholly ahead, so the group's earliest start is the only one that can win.
      if (!PlaysOn(group.days, facts, date)) continue;
      if (!best || Earlier(group.firstMinute, group.rowAtFirst, best->minuteOfDay, best->row)) {
        best = NextBell{day, group.firstMinute, group.rowAtFirst};
      }
    }
    if (best) return best;
  }
  return std::nullopt;
}

std::string NextBellText(const std::optional<NextBell>& bell, const Tasks& tasks, const LocalTime& now) {
  std::string text = "下次广播：";
  // The row is checked because the table may be shorter than the one the bell was found in.
  if (!bell || bell->row >= tasks.size()) return text + "无";
  const int32_t today = DayNumber(DateOf(now));
  const CivilDate date = DateOfDayNumber(bell->dayNumber);
  text += WeekdayName(WeekdayOf(bell->dayNumber)) + " ";
  if (bell->dayNumber != today) {
    if (bell->dayNumber - today >= 365) text += IntToText(date.year) + "-";
    text += TwoDigits(date.month) + "-" + TwoDigits(date.day) + " ";
  }
  return text + TimeAndTask(*bell, tasks);
}

std::optional<int64_t> MsUntilBell(const std::optional<NextBell>& bell, const LocalTime& now) {
  if (!bell) return std::nullopt;
  const int64_t days = static_cast<int64_t>(bell->dayNumber) - DayNumber(DateOf(now));
  // At 23:59:30 with a bell at 00:01 tomorrow: 1440 + 1 - 1439 = 2 minutes, and 120000 - 30000
  // leaves 90000 ms.
  const int64_t minutes = days * 24 * 60 + bell->minuteOfDay - (now.hour * 60 + now.minute);
  const int64_t ms = minutes * 60000 - (now.second * 1000 + now.millisecond);
  return ms < 0 ? 0 : ms;
}

bool NextBellCountsDown(const std::optional<NextBell>& bell, const LocalTime& now) {
  const std::optional<int64_t> ms = MsUntilBell(bell, now);
  return ms && *ms < kNextBellCountdownMs;
}

std::string NextBellLine(const std::optional<NextBell>& bell, const Tasks& tasks, const LocalTime& now) {
  // Counting down implies that there is a bell, so the row test and the lines below may
  // dereference it.
  if (!NextBellCountsDown(bell, now) || bell->row >= tasks.size()) return NextBellText(bell, tasks, now);
  // 244001 ms becomes 245 seconds, shown as 4 and 05. Just under an hour, 3599500 ms, rounds up to
  // 60 and 00.
  const int64_t seconds = (*MsUntilBell(bell, now) + 999) / 1000;
  return "下次广播：" + TimeAndTask(*bell, tasks) + "（还有 " + IntToText(static_cast<int32_t>(seconds / 60)) + " 分 " +
         TwoDigits(static_cast<int>(seconds % 60)) + " 秒）";
}

}  // namespace qom
