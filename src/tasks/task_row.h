// One task: seven text cells, the row's check-box state image and its value,
// and the days it plays (kept in a file of their own, not in the task file).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "tasks/task_days.h"
#include "tasks/task_zones.h"

namespace qom {

// The seven columns, in the order of the list and of the task file.
enum class Column : int32_t { Enabled = 0, TaskId, StartTime, EndTime, LoopCount, MusicPath, Volume };
constexpr int32_t kColumnCount = 7;
// The list's eighth column, "播放日期": the row's days in short form.
constexpr int32_t kDaysColumnIndex = kColumnCount;
// The list-view's sub-item index of a column.
constexpr int32_t ColumnIndex(Column column) { return static_cast<int32_t>(column); }

// The list-view keeps a row's state image in four bits: 0 no box, 1 clear,
// 2 ticked. The enabled flag is the state image minus one.
constexpr int32_t StateImageForFlag(int32_t flag) {
  return flag < -1 ? 0 : static_cast<int32_t>((static_cast<uint32_t>(flag) + 1u) & 0xFu);
}
constexpr int32_t FlagForStateImage(int32_t stateImage) { return stateImage - 1; }

struct TaskRow {
  std::array<std::string, kColumnCount> cells;
  int32_t stateImage = 1;  // new rows are not enabled
  int32_t value = 0;
  TaskDays days = kTaskDaysOfOldRows;
  TaskZones zones;  // kept beside the days; none: this PC only

  int32_t EnabledFlag() const { return FlagForStateImage(stateImage); }
  const std::string& Cell(Column column) const { return cells[static_cast<size_t>(column)]; }
  std::string& Cell(Column column) { return cells[static_cast<size_t>(column)]; }
};

using TaskRows = std::vector<TaskRow>;

// The days of each row, in row order.
inline TaskDaysList DaysOfRows(const TaskRows& rows) {
  TaskDaysList days;
  days.reserve(rows.size());
  for (const TaskRow& row : rows) days.push_back(row.days);
  return days;
}

// A volume cell (the slider's 1 to 100) as the session volume level it plays at.
inline float VolumeLevel(std::string_view volumeText) {
  return static_cast<float>(TextToInt(volumeText) / 100.0);
}

}  // namespace qom
