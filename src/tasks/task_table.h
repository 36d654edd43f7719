// The task table: the program's only store of tasks while it runs. The
// model lives here; the list-view on the Home tab is its view, kept in step
// by the one commit event on the UI thread. Other threads read snapshots.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tasks/task_row.h"

namespace qom {

// One change of the rows, as the view follows it. A tick the user made in
// the view is not among them: the view has drawn it already.
struct TableChange {
  enum class Kind { RowsReplaced, RowInserted, RowDeleted, CellChanged, FlagChanged };
  Kind kind = Kind::RowsReplaced;
  int32_t row = -1;
  int32_t column = -1;  // a cell's sub-item index, else -1
  friend bool operator==(const TableChange&, const TableChange&) = default;
};
// The changes one commit holds, in the order they were made.
using TableChanges = std::vector<TableChange>;

class TaskTable {
 public:
  // Runs after every change of a row's cells or flag, or of the rows, made
  // through the table or reported by the view (on the thread that made it).
  // Keeps copies made for other threads in step.
  void SetChangeListener(std::function<void()> listener) { _changed = std::move(listener); }
  // Runs once per committed change: at the end of the outermost batch that
  // made changes, or after a change made outside any batch, with what it
  // changed. Everything that follows the table (the view, the schedule, the
  // next bell, the save) hangs here, so a command only changes the model.
  void SetCommitListener(std::function<void(const TableChanges&)> listener) { _committed = std::move(listener); }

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
  // Committed as a change of the days column.
  void SetDays(int32_t row, const TaskDays& days);
  // The zones a row rings in; none for a row that does not exist.
  // Committed as a change of the days column, whose cell shows them.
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
  // table's next change works on a copy of its own while anyone else still
  // holds them (and on the rows themselves, moved, once no one does).
  std::shared_ptr<const TaskRows> SharedRows() const;
  TaskRow Row(int32_t row) const;

  // The view reports what the user did.
  void SetSelectedRow(int32_t row);
  void SetStateImageFromView(int32_t row, int32_t stateImage);

 private:
  bool ValidRow(int32_t row) const { return row >= 0 && row < static_cast<int32_t>(_rows->size()); }
  // With the lock held: the rows to change, copied first while handed out.
  TaskRows& WritableRows();

  void NotifyChanged(std::optional<TableChange> change) {
    if (_changed) _changed();
    if (change) _pending.push_back(*change);
    _uncommitted = true;
    if (_batchDepth == 0) Commit();
  }
  void Commit() {
    _uncommitted = false;
    const TableChanges changes = std::move(_pending);
    _pending.clear();
    if (_committed) _committed(changes);
  }

  mutable std::mutex _mutex;
  std::shared_ptr<TaskRows> _rows = std::make_shared<TaskRows>();
  int32_t _selected = -1;
  std::function<void()> _changed;
  std::function<void(const TableChanges&)> _committed;
  TableChanges _pending;  // of the commit to come
  int _batchDepth = 0;
  bool _uncommitted = false;
};

}  // namespace qom
