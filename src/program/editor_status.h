// What the Add tab says about the task it edits, and the notice after a save
// when another enabled task starts in the same minute.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "program/command_ports.h"
#include "tasks/task.h"
#include "tasks/task_days.h"
#include "tasks/task_table.h"

namespace qom {

// The chosen music file's name, or "未选择音乐".
std::string MusicLabelText(const std::string& musicPath);
// "新建任务" while the ID names no task of the table, else "修改任务：" and the ID.
std::string EditorModeText(const TaskTable& table, const std::string& taskIdText);

// Two tasks share a day when some weekday is ticked in both and their seasons
// (all year without one) have a month and day in common; a task of chosen
// dates shares a day with another when one of its dates is one of the
// other's, or a day of the other's weekdays and season. The calendar is not
// asked: the notice is about the timetable, not one year's days off.
bool ShareADay(const TaskDays& a, const TaskDays& b);

// Another enabled task that starts in the same minute as the saved one, on
// a day both play, and the task that will be heard then: the later row of
// them all, as the scheduler plays it.
struct SameMinuteStart {
  std::string otherId;  // the heard task when that is not the saved one, else the first other
  std::string heardId;
};

// Nothing when the saved task is not enabled (it rings at no minute) or no
// other task shares its minute. savedRow is the index in tasks.
std::optional<SameMinuteStart> FindSameMinuteStart(const Tasks& tasks, int32_t savedRow);
// The same from the table's rows, compiling none but the minutes' texts.
std::optional<SameMinuteStart> FindSameMinuteStart(const TaskRows& rows, int32_t savedRow);

// After a save: the information box "与任务ID：N 同时开始，届时只播放任务ID：M"
// when FindSameMinuteStart finds a task; nothing otherwise.
void ReportSameMinuteStart(const Tasks& tasks, int32_t savedRow, WindowPrompts& prompts);
void ReportSameMinuteStart(const TaskRows& rows, int32_t savedRow, WindowPrompts& prompts);

}  // namespace qom
