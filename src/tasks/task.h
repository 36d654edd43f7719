// A task as everything that asks when and what it rings reads it: the row's
// texts compiled once into numbers. The row keeps the texts themselves, for
// the task file and the list, byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tasks/task_days.h"
#include "tasks/task_row.h"
#include "tasks/task_zones.h"

namespace qom {

struct Task {
  std::string id;
  // The minutes of the day (hour * 60 + minute) its start and end time
  // texts name; none for a text that names no minute (see time_text.h).
  std::optional<int> startMinute;
  std::optional<int> endMinute;
  int32_t loops = -1;     // as the player is given it: -1 endless (0 in the table)
  float volume = 1.0f;    // the session volume level it plays at
  bool rings = false;     // its enabled flag, as the minute check reads it
  TaskDays days = kTaskDaysOfOldRows;
  std::string musicPath;  // as stored in the row
  TaskZones zones;        // where it rings; none: this PC only
};

using Tasks = std::vector<Task>;

// The minute check rings a task whose flag is anything but 0.
constexpr bool FlagRings(int32_t flag) { return flag != 0; }
// The count of enabled tasks at start-up counts flags of exactly 1.
constexpr bool FlagCountsAsEnabled(int32_t flag) { return flag == 1; }

// The loop count of a loop count text as the player is given it.
int32_t PlayerLoopCount(const std::string& loopCountText);

Task CompileTask(const TaskRow& row);
Tasks CompileTasks(const TaskRows& rows);
// The same with the days of each row taken from days; a row beyond its end
// plays every day, as a row without days does.
Tasks CompileTasks(const TaskRows& rows, const TaskDaysList& days);

}  // namespace qom
