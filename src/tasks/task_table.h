// The task table: the program's only store of tasks while it runs. The
// model lives here; the list-view on the Home tab is its view, kept in step
// through TaskTableObserver on the UI thread. Other threads read snapshots.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "tasks/task_row.h"

namespace qom {

// Told about every change, on the thread that made it (the UI thread).
class TaskTableObserver {
 public:
  virtual ~TaskTableObserver() = default;
  virtual void OnRowsReplaced() = 0;
  virtual void OnRowInserted(int32_t row) = 0;
  virtual void OnRowDeleted(int32_t row) = 0;
  virtual void OnCellChanged(int32_t row, int32_t column) = 0;
  virtual void OnFlagChanged(int32_t row) = 0;
};

class TaskTable {
 public:
  void SetObserver(TaskTableObserver* observer) { _observer = observer; }
  // Runs after every change of a row's cells or flag, or of the rows, made
  // through the table or reported by the view (on the thread that made it).
  // Keeps copies made for other threads in step.
  void SetChangeListener(std::function<void()> listener) { _changed = std::move(listener); }
  // Runs once per committed change: at the end of the outermost batch that
  // made changes, or after a change made outside any batch. Everything that
  // follows the table (the schedule, the next bell, the save) hangs here, so
  // a command only changes the model.
  void SetCommitListener(std::function<void()> listener) { _committed = std::move(listener); }

  // The changes made while one is alive are committed together when the
  // outermost ends (an edit's cells, a row and the log line that tells it).
  class Batch {
   public:
    explicit Batch(TaskTable& table) : _table(table) { ++_table._batchDepth; }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    ~Batch() {
      if (--_table._batchDepth == 0 && _table._uncommitted) _table.Commit();
    }

   private:
    TaskTable& _table;
  };

  int32_t RowCount() const;
  // Empty for a row or column that does not exist. The view asks by
  // sub-item index, the commands by column.
  std::string CellText(int32_t row, int32_t column) const;
  std::string CellText(int32_t row, Column column) const { return CellText(row, ColumnIndex(column)); }
  // A row or column that does not exist is left alone.
  void SetCellText(int32_t row, int32_t column, std::string_view text);
  void SetCellText(int32_t row, Column column, std::string_view text) {
    SetCellText(row, ColumnIndex(column), text);
  }
  // The days a row plays; a row that does not exist plays as rows without days.
  TaskDays Days(int32_t row) const;
  // Told to the observer as a change of the days column.
  void SetDays(int32_t row, const TaskDays& days);
  // The zones a row rings in; none for a row that does not exist. Told to
  // the observer as a change of the days column, whose cell shows them.
  TaskZones Zones(int32_t row) const;
  void SetZones(int32_t row, const TaskZones& zones);
  // Appends an empty, not enabled row; returns its index.
  int32_t InsertRow();
  // Later rows move up by one; a row that does not exist changes nothing.
  void DeleteRow(int32_t row);
  // The check box's state image minus one (1 ticked, 0 clear, -1 no box).
  int32_t EnabledFlag(int32_t row) const;
  void SetEnabledFlag(int32_t row, int32_t flag);
  // First row whose ID text equals text byte for byte; -1 if none.
  int32_t FindTaskRow(std::string_view text) const;
  int32_t SelectedRow() const;
  // Text to integer of the last row's ID, plus one (1 for an empty table).
  int32_t NextTaskId() const;

  // Replaces all rows at once (loading the task file).
  void ReplaceAll(TaskRows rows);
  // The rows as they are now, without a copy: they never change, as the
  // table's next change works on a copy of its own.
  std::shared_ptr<const TaskRows> SharedRows() const;
  TaskRow Row(int32_t row) const;

  // The view reports what the user did.
  void SetSelectedRow(int32_t row);
  void SetStateImageFromView(int32_t row, int32_t stateImage);

 private:
  bool ValidRow(int32_t row) const { return row >= 0 && row < static_cast<int32_t>(_rows->size()); }
  // With the lock held: the rows to change, copied first when handed out.
  TaskRows& WritableRows();

  void NotifyChanged() {
    if (_changed) _changed();
    _uncommitted = true;
    if (_batchDepth == 0) Commit();
  }
  void Commit() {
    _uncommitted = false;
    if (_committed) _committed();
  }

  mutable std::mutex _mutex;
  std::shared_ptr<TaskRows> _rows = std::make_shared<TaskRows>();
  mutable bool _rowsHandedOut = false;
  int32_t _selected = -1;
  TaskTableObserver* _observer = nullptr;
  std::function<void()> _changed;
  std::function<void()> _committed;
  int _batchDepth = 0;
  bool _uncommitted = false;
};

}  // namespace qom
