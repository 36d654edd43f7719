#include "tasks/task_table.h"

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
  if (_observer) _observer->OnCellChanged(row, column);
  NotifyChanged();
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
  if (_observer) _observer->OnCellChanged(row, kDaysColumnIndex);
  NotifyChanged();  // the scheduler decides by a task's days too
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
  if (_observer) _observer->OnCellChanged(row, kDaysColumnIndex);
  NotifyChanged();  // the scheduler rings a task's zones
}

int32_t TaskTable::InsertRow() {
  int32_t row;
  {
    std::lock_guard lock(_mutex);
    row = static_cast<int32_t>(_rows->size());
    WritableRows().emplace_back();
  }
  if (_observer) _observer->OnRowInserted(row);
  NotifyChanged();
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
  if (_observer) _observer->OnRowDeleted(row);
  NotifyChanged();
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
  if (_observer) _observer->OnFlagChanged(row);
  NotifyChanged();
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
    _rowsHandedOut = false;
    _selected = -1;
  }
  if (_observer) _observer->OnRowsReplaced();
  NotifyChanged();
}

std::shared_ptr<const TaskRows> TaskTable::SharedRows() const {
  std::lock_guard lock(_mutex);
  _rowsHandedOut = true;
  return _rows;
}

TaskRows& TaskTable::WritableRows() {
  if (_rowsHandedOut) {
    _rows = std::make_shared<TaskRows>(*_rows);
    _rowsHandedOut = false;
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
  NotifyChanged();
}

}  // namespace qom
