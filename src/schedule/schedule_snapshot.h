// What the scheduler reads of the task table: one unchangeable copy of the
// rows with an index of the minutes they start and end in. The UI thread
// builds a new one whenever the table changes; the scheduler thread takes
// the current one only for a minute it handles, and looks at no row that
// is not due in it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "tasks/task_row.h"

namespace qom {

// Minute of the day (hour * 60 + minute) -> the rows whose time text names
// it, in table order.
class MinuteIndex {
 public:
  static constexpr int kMinutesPerDay = 24 * 60;

  // Reads column (StartTime or EndTime) of every row.
  MinuteIndex(const TaskRows& rows, Column column);
  MinuteIndex() : MinuteIndex(TaskRows{}, Column::StartTime) {}

  // Empty for an hour or minute no clock shows. Allocates nothing.
  std::span<const uint32_t> RowsAt(int hour, int minute) const;

 private:
  // _rows[_first[m] .. _first[m + 1]) are the rows of minute m.
  std::vector<uint32_t> _first;
  std::vector<uint32_t> _rows;
};

struct ScheduleSnapshot {
  // Further data of each row belongs beside the rows, under the same index;
  // starts and ends name rows by their index in rows. The rows are the
  // table's own until its next change (see TaskTable::SharedRows).
  std::shared_ptr<const TaskRows> rows = std::make_shared<const TaskRows>();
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
