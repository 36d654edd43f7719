#include "program/editor_status.h"

#include <algorithm>

#include "common/civil_date.h"
#include "common/gbk_literals.h"
#include "common/text.h"
#include "program/music_import.h"
#include "tasks/time_text.h"

namespace qom {
namespace {

// Any day of a leap year that both seasons hold: 366 checks, done once per save.
bool SeasonsOverlap(const std::optional<Season>& a, const std::optional<Season>& b) {
  if (!a || !b) return true;
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= DaysInMonth(2000, month); ++day) {
      if (InSeason(*a, month, day) && InSeason(*b, month, day)) return true;
    }
  }
  return false;
}

// A chosen date on which the other task's weekdays and season would ring.
bool ChosenDateOnDays(const std::vector<int32_t>& dates, const TaskDays& other) {
  return std::any_of(dates.begin(), dates.end(), [&](int32_t day) {
    const CivilDate date = DateOfDayNumber(day);
    return other.PlaysOnWeekday(WeekdayOf(day)) && (!other.season || InSeason(*other.season, date.month, date.day));
  });
}

}  // namespace

std::string MusicLabelText(const std::string& musicPath) {
  const std::string name(FileNameOf(musicPath));
  return name.empty() ? std::string("未选择音乐") : name;
}

std::string EditorModeText(const TaskTable& table, const std::string& taskIdText) {
  if (taskIdText.empty() || table.FindTaskRow(taskIdText) == -1) return "新建任务";
  return "修改任务：" + taskIdText;
}

bool ShareADay(const TaskDays& a, const TaskDays& b) {
  if (a.HasChosenDates() && b.HasChosenDates()) {
    return std::any_of(a.dates.begin(), a.dates.end(),
                       [&](int32_t day) { return std::binary_search(b.dates.begin(), b.dates.end(), day); });
  }
  if (a.HasChosenDates()) return ChosenDateOnDays(a.dates, b);
  if (b.HasChosenDates()) return ChosenDateOnDays(b.dates, a);
  return (a.weekdays & b.weekdays & kAllWeekdays) != 0 && SeasonsOverlap(a.season, b.season);
}

namespace {

// Of the tasks that start in one minute the scheduler plays the later row's
// music: the saved task is heard when no later row shares its minute. Reads
// each row's flag, start minute, days and ID through the four accessors.
template <class Rings, class StartMinute, class DaysOf, class IdOf>
std::optional<SameMinuteStart> SameMinuteAmong(size_t count, int32_t savedRow, Rings rings, StartMinute startMinute,
                                               DaysOf daysOf, IdOf idOf) {
  if (savedRow < 0 || static_cast<size_t>(savedRow) >= count) return std::nullopt;
  const auto saved = static_cast<size_t>(savedRow);
  if (!rings(saved)) return std::nullopt;
  const std::optional<int> minute = startMinute(saved);
  if (!minute) return std::nullopt;
  std::optional<size_t> first, last;
  for (size_t row = 0; row < count; ++row) {
    if (row == saved || !rings(row)) continue;
    if (startMinute(row) != minute) continue;
    if (!ShareADay(daysOf(saved), daysOf(row))) continue;
    if (!first) first = row;
    last = row;
  }
  if (!first) return std::nullopt;
  const size_t heard = *last > saved ? *last : saved;
  const size_t other = heard == saved ? *first : heard;
  return SameMinuteStart{idOf(other), idOf(heard)};
}

}  // namespace

std::optional<SameMinuteStart> FindSameMinuteStart(const Tasks& tasks, int32_t savedRow) {
  return SameMinuteAmong(
      tasks.size(), savedRow, [&](size_t r) { return tasks[r].rings; },
      [&](size_t r) { return tasks[r].startMinute; }, [&](size_t r) -> const TaskDays& { return tasks[r].days; },
      [&](size_t r) { return tasks[r].id; });
}

// As CompileTask reads a row, without compiling the rows of other minutes.
std::optional<SameMinuteStart> FindSameMinuteStart(const TaskRows& rows, int32_t savedRow) {
  return SameMinuteAmong(
      rows.size(), savedRow, [&](size_t r) { return FlagRings(rows[r].EnabledFlag()); },
      [&](size_t r) { return TimeTextMinuteOfDay(rows[r].Cell(Column::StartTime)); },
      [&](size_t r) -> const TaskDays& { return rows[r].days; }, [&](size_t r) { return rows[r].Cell(Column::TaskId); });
}

namespace {

void ReportFound(const std::optional<SameMinuteStart>& same, WindowPrompts& prompts) {
  if (!same) return;
  prompts.ShowMessageBox("与任务ID：" + same->otherId + " 同时开始，届时只播放任务ID：" + same->heardId, "注意：",
                         MessageBoxKind::Information);
}

}  // namespace

void ReportSameMinuteStart(const Tasks& tasks, int32_t savedRow, WindowPrompts& prompts) {
  ReportFound(FindSameMinuteStart(tasks, savedRow), prompts);
}

void ReportSameMinuteStart(const TaskRows& rows, int32_t savedRow, WindowPrompts& prompts) {
  ReportFound(FindSameMinuteStart(rows, savedRow), prompts);
}

}  // namespace qom
