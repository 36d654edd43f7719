// Reading controls of another process whose messages carry pointers (the
// task list, the tab control): the request lives in memory of the target
// process, so the reader must have the target's bitness.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qom::e2e {

// SendMessage that gives up after a few seconds and then answers 0, so
// that a hung program fails a scenario instead of stopping it.
LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

struct ListRow {
  int stateImage = 0;             // 1 empty check box, 2 ticked, 0 none
  std::vector<std::string> cells;  // GBK, one per column of the task (the task file's seven)
  std::string days;                // GBK, the column "播放日期" after them
  bool selected = false;
};

// Every row of a report-view list with its cell texts.
std::vector<ListRow> ReadListRows(HWND list);

// Screen rectangles of a list row (LVIR_BOUNDS, LVIR_ICON, ...) and of a
// cell (its sub-item), and of a tab of a tab control.
RECT ListRowRect(HWND list, int row, int portion);
RECT ListCellRect(HWND list, int row, int column);
RECT TabRect(HWND tab, int index);

}  // namespace qom::e2e
