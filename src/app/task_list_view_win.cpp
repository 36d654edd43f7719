#include "app/task_list_view_win.h"

#include "app/window_design.h"
#include "common/gbk_win.h"

namespace qom {
namespace {

class UpdateGuard {
 public:
  explicit UpdateGuard(int& counter) : _counter(counter) { ++_counter; }
  ~UpdateGuard() { --_counter; }
  UpdateGuard(const UpdateGuard&) = delete;
  UpdateGuard& operator=(const UpdateGuard&) = delete;

 private:
  int& _counter;
};

}  // namespace

TaskListView::TaskListView(HWND list, TaskTable& table) : _list(list), _table(table) {
  _table.SetObserver(this);
}

TaskListView::~TaskListView() {
  _table.SetObserver(nullptr);
  if (_font) DeleteObject(_font);
}

void TaskListView::Configure() {
  ListView_SetExtendedListViewStyle(_list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  LOGFONTW font{};
  font.lfHeight = -16;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  _font = CreateFontIndirectW(&font);
  if (_font) SendMessageW(_list, WM_SETFONT, reinterpret_cast<WPARAM>(_font), FALSE);
  ListView_SetTextColor(_list, RGB(0, 0, 0));
  ListView_SetTextBkColor(_list, RGB(255, 255, 255));
  ListView_SetBkColor(_list, RGB(255, 255, 255));

  int index = 0;
  for (const ColumnSpec& spec : TaskListColumns()) {
    std::wstring header = WidenGbk(spec.header);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = spec.width;
    column.pszText = header.data();
    column.iSubItem = index;
    SendMessageW(_list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
    ++index;
  }
}

void TaskListView::OnItemChanged(const NMLISTVIEW& change) {
  if (_updating || change.iItem < 0 || !(change.uChanged & LVIF_STATE)) return;
  const UINT changed = change.uNewState ^ change.uOldState;
  if (changed & LVIS_SELECTED) {
    if (change.uNewState & LVIS_SELECTED) {
      _table.SetSelectedRow(change.iItem);
    } else if (_table.SelectedRow() == change.iItem) {
      _table.SetSelectedRow(-1);
    }
  }
  if (changed & LVIS_STATEIMAGEMASK) {
    _table.SetStateImageFromView(change.iItem, static_cast<int32_t>((change.uNewState & LVIS_STATEIMAGEMASK) >> 12));
    if (_flagChanged) _flagChanged(change.iItem);
  }
}

void TaskListView::InsertItem(int32_t row, const TaskRow& data) {
  std::wstring text = WidenGbk(data.Cell(0));
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = row;
  item.pszText = text.data();
  item.lParam = data.value;
  const int at = static_cast<int>(SendMessageW(_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (at < 0) return;
  for (int column = 1; column < kColumnCount; ++column) ShowCell(at, column, data.Cell(column));
  ShowFlag(at, data.stateImage);
}

void TaskListView::ShowCell(int32_t row, int32_t column, const std::string& text) {
  std::wstring wide = WidenGbk(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  SendMessageW(_list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

void TaskListView::ShowFlag(int32_t row, int32_t stateImage) {
  ListView_SetItemState(_list, row, INDEXTOSTATEIMAGEMASK(static_cast<UINT>(stateImage) & 0xF), LVIS_STATEIMAGEMASK);
}

void TaskListView::OnRowsReplaced() {
  UpdateGuard guard(_updating);
  const TaskRows rows = _table.Snapshot();
  SendMessageW(_list, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(_list);
  ListView_SetItemCount(_list, static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r) InsertItem(static_cast<int32_t>(r), rows[r]);
  SendMessageW(_list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(_list, nullptr, TRUE);
}

void TaskListView::OnRowInserted(int32_t row) {
  UpdateGuard guard(_updating);
  InsertItem(row, _table.Row(row));
}

void TaskListView::OnRowDeleted(int32_t row) {
  UpdateGuard guard(_updating);
  ListView_DeleteItem(_list, row);
}

void TaskListView::OnCellChanged(int32_t row, int32_t column) {
  UpdateGuard guard(_updating);
  ShowCell(row, column, _table.CellText(row, column));
}

void TaskListView::OnFlagChanged(int32_t row) {
  UpdateGuard guard(_updating);
  ShowFlag(row, _table.Row(row).stateImage);
}

}  // namespace qom
