// The list-view on the Home tab as the view of the task table. It is a
// virtual list: it holds no copy of the rows and asks the model for what it
// draws, so showing ten thousand tasks costs no more than showing ten. The
// user's ticks and selection go back to the model.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "common/unique_handle_win.h"
#include "tasks/task_table.h"
#include "tasks/zone_file.h"

namespace qom {

class TaskListView {
 public:
  TaskListView(HWND list, TaskTable& table);
  TaskListView(const TaskListView&) = delete;
  TaskListView& operator=(const TaskListView&) = delete;

  // Sets up columns, check boxes, grid lines and the font.
  void Configure();
  // The font and the column widths for a new DPI of the window.
  void ApplyDpi(int dpi);
  // Called with the row whose box the user ticked or cleared.
  void SetFlagChangedByUser(std::function<void(int32_t)> handler) { _flagChanged = std::move(handler); }
  // The list's notifications, from the window procedure; the result for
  // the ones that need one.
  LRESULT OnNotify(const NMHDR& header);
  // The zone file's zones, by which the days cell names a task's zones.
  void SetKnownZones(Zones zones);

  // The table's commit, on the UI thread as it is made: the count and the
  // selection when rows came or went, else the rows whose cells changed.
  void FollowCommit(const TableChanges& changes);

 private:
  void OnGetDisplayInfo(LVITEMW& item);
  void OnItemChanged(const NMLISTVIEW& change);
  void OnGetInfoTip(NMLVGETINFOTIPW& tip);
  void ToggleFlagByUser(int32_t row);
  void SetCheckBoxImages(int dpi);
  void ShowCount();
  void ShowSelection();

  HWND _list;
  TaskTable& _table;
  GdiObject<HFONT> _font;
  std::wstring _text;  // the last text handed to the list; it must outlive the call
  int _updating = 0;   // selection changes made by this view are not the user's
  std::function<void(int32_t)> _flagChanged;
  Zones _knownZones;
};

}  // namespace qom
