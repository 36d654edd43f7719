// The list-view on the Home tab as the view of the task table: it shows the
// model's rows and reports the user's ticks and selection back to it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>

#include "tasks/task_table.h"

namespace qom {

class TaskListView : public TaskTableObserver {
 public:
  TaskListView(HWND list, TaskTable& table);
  ~TaskListView() override;
  TaskListView(const TaskListView&) = delete;
  TaskListView& operator=(const TaskListView&) = delete;

  // Sets up columns, check boxes, grid lines and the font.
  void Configure();
  // Called with the row whose box the user ticked or cleared.
  void SetFlagChangedByUser(std::function<void(int32_t)> handler) { _flagChanged = std::move(handler); }
  // LVN_ITEMCHANGED from the window procedure.
  void OnItemChanged(const NMLISTVIEW& change);

  void OnRowsReplaced() override;
  void OnRowInserted(int32_t row) override;
  void OnRowDeleted(int32_t row) override;
  void OnCellChanged(int32_t row, int32_t column) override;
  void OnFlagChanged(int32_t row) override;

 private:
  void InsertItem(int32_t row, const TaskRow& data);
  void ShowCell(int32_t row, int32_t column, const std::string& text);
  void ShowFlag(int32_t row, int32_t stateImage);

  HWND _list;
  TaskTable& _table;
  HFONT _font = nullptr;
  int _updating = 0;  // changes made by this view are not the user's
  std::function<void(int32_t)> _flagChanged;
};

}  // namespace qom
