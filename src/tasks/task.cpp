/*
 * Turns the table's row texts into the numbers a Task holds, one task per row in the same order;
 * both forms of CompileTasks go through CompileTask.
 */
#include "tasks/task.h"

#include "common/text.h"
#include "tasks/time_text.h"

namespace qom {

int32_t PlayerLoopCount(const std::string& loopCountText) {
  const int32_t loopCount = TextToInt(loopCountText);
  return loopCount == 0 ? -1 : loopCount;  // 0 means endless
}

Task CompileTask(const TaskRow& row) {
  // Filled by position, so the values must stand in the order Task declares its fields.
  return Task{row.Cell(Column::TaskId),
              TimeTextMinuteOfDay(row.Cell(Column::StartTime)),
              TimeTextMinuteOfDay(row.Cell(Column::EndTime)),
              PlayerLoopCount(row.Cell(Column::LoopCount)),
              VolumeLevel(row.Cell(Column::Volume)),
              FlagRings(row.EnabledFlag()),
              row.days,
              row.Cell(Column::MusicPath),
              row.zones};
}

Tasks CompileTasks(const TaskRows& rows) {
  Tasks tasks;
  tasks.reserve(rows.size());
  for (const TaskRow& row : rows) tasks.push_back(CompileTask(row));
  return tasks;
}

Tasks CompileTasks(const TaskRows& rows, const TaskDaysList& days) {
  Tasks tasks = CompileTasks(rows);
  // With three rows and two entries in days, row 2 gets kTaskDaysOfOldRows, whatever its own days
  // were.
  for (size_t r = 0; r < tasks.size(); ++r) tasks[r].days = r < days.size() ? days[r] : kTaskDaysOfOldRows;
  return tasks;
}

}  // namespace qom
