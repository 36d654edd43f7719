// What the scheduler reads of the task table: its rows compiled into tasks,
// unchangeable, with an index of the minutes they start and end in. The UI thread
// builds a new one whenever the table changes; the scheduler thread takes
// the current one only for a minute it handles, and looks at no row that
// is not due in it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "tasks/task.h"
#include "tasks/task_row.h"

namespace qom {

// Minute of the day (hour * 60 + minute) -> the rows whose time text names
// it (the task's start or end minute), in table order.
class MinuteIndex {
 public:
  static constexpr int kMinutesPerDay = 24 * 60;

  // Reads minute (&Task::startMinute or &Task::endMinute) of every task.
  MinuteIndex(const Tasks& tasks, std::optional<int> Task::*minute);
  MinuteIndex() : MinuteIndex(Tasks{}, &Task::startMinute) {}

  // Empty for an hour or minute no clock shows. Allocates nothing.
  std::span<const uint32_t> RowsAt(int hour, int minute) const;

 private:
  // _rows[_first[m] .. _first[m + 1]) are the rows of minute m.
  std::vector<uint32_t> _first;
  std::vector<uint32_t> _rows;
};

struct ScheduleSnapshot {
  // One task per row of the table, in its order; starts and ends name rows
  // by their index in tasks.
  Tasks tasks;
  MinuteIndex starts;
  MinuteIndex ends;
};

std::shared_ptr<const ScheduleSnapshot> MakeScheduleSnapshot(std::shared_ptr<const TaskRows> rows);
std::shared_ptr<const ScheduleSnapshot> MakeScheduleSnapshot(TaskRows rows);

// Hands the latest snapshot from the thread that builds it to the one that
// reads it. Never empty: it starts with a snapshot of no rows.
class ScheduleSnapshotSlot {
 public:
  ScheduleSnapshotSlot() : _current(MakeScheduleSnapshot(TaskRows{})) {}
  void Publish(std::shared_ptr<const ScheduleSnapshot> snapshot);
  std::shared_ptr<const ScheduleSnapshot> Current() const;

 private:
  mutable std::mutex _mutex;
  std::shared_ptr<const ScheduleSnapshot> _current;
};

}  // namespace qom
