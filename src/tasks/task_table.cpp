#include "tasks/task_table.h"

#include <atomic>

#include "common/text.h"

namespace qom {

int32_t TaskTable::RowCount() const {
  std::lock_guard lock(_mutex);
  return static_cast<int32_t>(_rows->size());
}

std::string TaskTable::CellText(int32_t row, int32_t column) const {
  std::lock_guard lock(_mutex);
  if (!ValidRow(row) || column < 0 || column >= kColumnCount) return {};
  return (*_rows)[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
}

void TaskTable::SetCellText(int32_t row, int32_t column, std::string_view text) {
  {
    std::lock_guard lock(_mutex);
    if (!ValidRow(row) || column < 0 || column >= kColumnCount) return;
    WritableRows()[static_cast<size_t>(row)].cells[static_cast<size_t>(column)] = std::string(text);
  }
  NotifyChanged(TableChange{TableChange::Kind::CellChanged, row, column});
}

TaskDays TaskTable::Days(int32_t row) const {
  std::lock_guard lock(_mutex);
  return ValidRow(row) ? (*_rows)[static_cast<size_t>(row)].days : kTaskDaysOfOldRows;
}

void TaskTable::SetDays(int32_t row, const TaskDays& days) {
  {
    std::lock_guard lock(_mutex);
    if (!ValidRow(row)) return;
    WritableRows()[static_cast<size_t>(row)].days = days;
  }
  NotifyChanged(TableChange{TableChange::Kind::CellChanged, row, kDaysColumnIndex});  // the scheduler decides by a task's days too
}

TaskZones TaskTable::Zones(int32_t row) const {
  std::lock_guard lock(_mutex);
  return ValidRow(row) ? (*_rows)[static_cast<size_t>(row)].zones : TaskZones{};
}

void TaskTable::SetZones(int32_t row, const TaskZones& zones) {
  {
    std::lock_guard lock(_mutex);
    if (!ValidRow(row)) return;
    WritableRows()[static_cast<size_t>(row)].zones = zones;
  }
  NotifyChanged(TableChange{TableChange::Kind::CellChanged, row, kDaysColumnIndex});  // the scheduler rings a task's zones
}

int32_t TaskTable::InsertRow() {
  int32_t row;
  {
    std::lock_guard lock(_mutex);
    row = static_cast<int32_t>(_rows->size());
    WritableRows().emplace_back();
  }
  NotifyChanged(TableChange{TableChange::Kind::RowInserted, row});
  return row;
}

void TaskTable::DeleteRow(int32_t row) {
  {
    std::lock_guard lock(_mutex);
    if (!ValidRow(row)) return;
    TaskRows& rows = WritableRows();
    rows.erase(rows.begin() + row);
    if (_selected == row) {
      _selected = -1;
    } else if (_selected > row) {
      --_selected;
    }
  }
  NotifyChanged(TableChange{TableChange::Kind::RowDeleted, row});
}

int32_t TaskTable::EnabledFlag(int32_t row) const {
  std::lock_guard lock(_mutex);
  // A row that does not exist has state image 0, as the list-view reports.
  return ValidRow(row) ? (*_rows)[static_cast<size_t>(row)].EnabledFlag() : FlagForStateImage(0);
}

void TaskTable::SetEnabledFlag(int32_t row, int32_t flag) {
  {
    std::lock_guard lock(_mutex);
    if (!ValidRow(row)) return;
    WritableRows()[static_cast<size_t>(row)].stateImage = StateImageForFlag(flag);
  }
  NotifyChanged(TableChange{TableChange::Kind::FlagChanged, row});
}

int32_t TaskTable::FindTaskRow(std::string_view text) const {
  std::lock_guard lock(_mutex);
  const TaskRows& rows = *_rows;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].Cell(Column::TaskId) == text) return static_cast<int32_t>(r);
  }
  return -1;
}

int32_t TaskTable::SelectedRow() const {
  std::lock_guard lock(_mutex);
  return _selected;
}

int32_t TaskTable::NextTaskId() const {
  std::lock_guard lock(_mutex);
  const std::string last = _rows->empty() ? std::string() : _rows->back().Cell(Column::TaskId);
  return static_cast<int32_t>(static_cast<uint32_t>(TextToInt(last)) + 1u);
}

void TaskTable::ReplaceAll(TaskRows rows) {
  {
    std::lock_guard lock(_mutex);
    _rows = std::make_shared<TaskRows>(std::move(rows));
    _selected = -1;
  }
  NotifyChanged(TableChange{TableChange::Kind::RowsReplaced});
}

std::shared_ptr<const TaskRows> TaskTable::SharedRows() const {
  std::lock_guard lock(_mutex);
  return _rows;
}

// Rows are handed out only under the lock, so with the lock held no one
// else can take a new hold of them. Held by the table alone, they move into
// a new block (no copy), so that a holder of the old block's identity
// (a save queue's memory of what it wrote) sees that they changed.
TaskRows& TaskTable::WritableRows() {
  if (_rows.use_count() > 1) {
    _rows = std::make_shared<TaskRows>(*_rows);
  } else {
    // What the last holder did with the rows before it let them go is seen here.
    std::atomic_thread_fence(std::memory_order_acquire);
    _rows = std::make_shared<TaskRows>(std::move(*_rows));
  }
  return *_rows;
}

TaskRow TaskTable::Row(int32_t row) const {
  std::lock_guard lock(_mutex);
  return ValidRow(row) ? (*_rows)[static_cast<size_t>(row)] : TaskRow{};
}

void TaskTable::SetSelectedRow(int32_t row) {
  std::lock_guard lock(_mutex);
  _selected = ValidRow(row) ? row : -1;
}

void TaskTable::SetStateImageFromView(int32_t row, int32_t stateImage) {
  {
    std::lock_guard lock(_mutex);
    if (!ValidRow(row)) return;
    WritableRows()[static_cast<size_t>(row)].stateImage = stateImage & 0xF;
  }
  NotifyChanged(std::nullopt);
}

}  // namespace qom
