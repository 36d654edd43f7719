#include "app/task_list_view_win.h"

#include <utility>

#include "app/dpi_win.h"
#include "common/gbk_win.h"
#include "program/dpi_scale.h"
#include "program/window_design.h"
#include "program/zone_choice.h"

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

TaskListView::TaskListView(HWND list, TaskTable& table) : _list(list), _table(table) {}

void TaskListView::Configure() {
  // Drawn once, when set up, not after each of the steps.
  SendMessageW(_list, WM_SETREDRAW, FALSE, 0);
  ListView_SetExtendedListViewStyle(_list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP);
  // The boxes come from the model, like the texts.
  ListView_SetCallbackMask(_list, LVIS_STATEIMAGEMASK);
  ListView_SetTextColor(_list, RGB(0, 0, 0));
  ListView_SetTextBkColor(_list, RGB(255, 255, 255));
  ListView_SetBkColor(_list, RGB(255, 255, 255));

  int index = 0;
  for (const ColumnSpec& spec : TaskListColumns()) {
    std::wstring header = WidenGbk(spec.header);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = spec.width;  // set for the DPI below
    column.pszText = header.data();
    column.iSubItem = index;
    SendMessageW(_list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
    ++index;
  }
  ApplyDpi(DpiOfWindow(_list));
  ShowCount();
  SendMessageW(_list, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(_list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TaskListView::ApplyDpi(int dpi) {
  // The design's 16 pixels are at 96 DPI.
  LOGFONTW font{};
  font.lfHeight = -ScaleForDpi(16, dpi);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  // The old font stays alive until the list holds the new one.
  GdiObject<HFONT> old(std::move(_font));
  _font.Reset(CreateFontIndirectW(&font));
  if (_font) SendMessageW(_list, WM_SETFONT, reinterpret_cast<WPARAM>(_font.Get()), TRUE);
  int index = 0;
  for (const ColumnSpec& spec : TaskListColumns()) {
    ListView_SetColumnWidth(_list, index, ScaleForDpi(spec.width, dpi));
    ++index;
  }
  SetCheckBoxImages(dpi);
}

// The list draws its boxes at the small icon size of the system, which
// does not follow the window's DPI: they are drawn here at the scaled size.
// Image 0 is the clear box (state image 1), image 1 the ticked one.
void TaskListView::SetCheckBoxImages(int dpi) {
  const int size = ScaleForDpi(16, dpi);
  const int box = ScaleForDpi(13, dpi);
  HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 2, 0);
  if (!images) return;
  const WindowDc screen(_list);
  for (const bool ticked : {false, true}) {
    const MemoryDc memory(CreateCompatibleDC(screen.Get()));
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), size, size));
    if (!memory || !bitmap) continue;
    HGDIOBJ old = SelectObject(memory.Get(), bitmap.Get());
    constexpr COLORREF kMask = RGB(255, 0, 255);
    RECT cell{0, 0, size, size};
    GdiObject<HBRUSH> maskBrush(CreateSolidBrush(kMask));
    FillRect(memory.Get(), &cell, maskBrush.Get());
    RECT frame{(size - box) / 2, (size - box) / 2, (size - box) / 2 + box, (size - box) / 2 + box};
    DrawFrameControl(memory.Get(), &frame, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (ticked ? DFCS_CHECKED : 0));
    SelectObject(memory.Get(), old);  // the bitmap leaves the context before the list copies it
    ImageList_AddMasked(images, bitmap.Get(), kMask);
  }
  if (ImageList_GetImageCount(images) != 2) {
    ImageList_Destroy(images);
    return;
  }
  // The list keeps the images it is given; the ones it had are this view's to free.
  HIMAGELIST previous = ListView_SetImageList(_list, images, LVSIL_STATE);
  if (previous && previous != images) ImageList_Destroy(previous);
}

LRESULT TaskListView::OnNotify(const NMHDR& header) {
  switch (header.code) {
    case LVN_GETDISPINFOW:
      OnGetDisplayInfo(reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header))->item);
      return 0;
    case LVN_GETINFOTIPW:
      OnGetInfoTip(*reinterpret_cast<NMLVGETINFOTIPW*>(const_cast<NMHDR*>(&header)));
      return 0;
    case LVN_ITEMCHANGED:
      OnItemChanged(reinterpret_cast<const NMLISTVIEW&>(header));
      return 0;
    case NM_CLICK: {
      // A virtual list does not tick its boxes itself.
      const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
      LVHITTESTINFO hit{};
      hit.pt = click.ptAction;
      const int row = ListView_SubItemHitTest(_list, &hit);
      if (row >= 0 && hit.iSubItem == 0 && (hit.flags & LVHT_ONITEMSTATEICON)) ToggleFlagByUser(row);
      return 0;
    }
    case LVN_KEYDOWN:
      if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_SPACE) {
        ToggleFlagByUser(ListView_GetNextItem(_list, -1, LVNI_FOCUSED));
      }
      return 0;
    default:
      return 0;
  }
}

void TaskListView::OnGetDisplayInfo(LVITEMW& item) {
  if (item.iItem < 0) return;
  if (item.mask & LVIF_TEXT) {
    _text = WidenGbk(item.iSubItem == kDaysColumnIndex
                         ? DaysAndZonesCellText(TaskDaysColumnText(_table.Days(item.iItem)),
                                                _table.Zones(item.iItem), _knownZones)
                         : _table.CellText(item.iItem, item.iSubItem));
    if (item.pszText && item.cchTextMax > 0) {
      // Copied into the list's buffer, cut to its size.
      const size_t room = static_cast<size_t>(item.cchTextMax) - 1;
      const size_t length = _text.size() < room ? _text.size() : room;
      _text.copy(item.pszText, length);
      item.pszText[length] = L'\0';
    }
  }
  if ((item.mask & LVIF_STATE) && item.iSubItem == 0) {
    const auto stateImage = static_cast<UINT>(_table.Row(item.iItem).stateImage) & 0xF;
    item.state = (item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(stateImage);
    item.stateMask |= LVIS_STATEIMAGEMASK;
  }
}

// The music cell's tip is its whole path and the days cell's its column's
// whole name and text, which the narrow columns cut; other cells keep the
// list's own tip.
void TaskListView::OnGetInfoTip(NMLVGETINFOTIPW& tip) {
  if (tip.iItem < 0 || tip.iItem >= _table.RowCount() || !tip.pszText || tip.cchTextMax <= 0) return;
  if (tip.iSubItem == ColumnIndex(Column::MusicPath)) {
    _text = WidenGbk(_table.CellText(tip.iItem, Column::MusicPath));
  } else if (tip.iSubItem == kDaysColumnIndex) {
    // The zones, when not this PC only, on a line of their own.
    const std::string zones = TaskZonesNames(_table.Zones(tip.iItem), _knownZones);
    _text = WidenGbk(std::string(kDaysTipPrefix) + TaskDaysColumnText(_table.Days(tip.iItem)) +
                     (zones.empty() ? std::string() : "\r\n" + std::string(kZonesTipPrefix) + zones));
  } else {
    return;
  }
  const size_t room = static_cast<size_t>(tip.cchTextMax) - 1;
  const size_t length = _text.size() < room ? _text.size() : room;
  _text.copy(tip.pszText, length);
  tip.pszText[length] = L'\0';
}

void TaskListView::SetKnownZones(Zones zones) {
  _knownZones = std::move(zones);
  InvalidateRect(_list, nullptr, FALSE);
}

void TaskListView::OnItemChanged(const NMLISTVIEW& change) {
  if (_updating || !(change.uChanged & LVIF_STATE)) return;
  const UINT changed = change.uNewState ^ change.uOldState;
  if (!(changed & LVIS_SELECTED)) return;
  if (change.uNewState & LVIS_SELECTED) {
    _table.SetSelectedRow(change.iItem);
  } else if (change.iItem == -1 || _table.SelectedRow() == change.iItem) {
    _table.SetSelectedRow(-1);
  }
}

void TaskListView::ToggleFlagByUser(int32_t row) {
  // The list's own rule: a ticked box clears, a clear box ticks; a row
  // that shows no box has nothing to click.
  const int32_t stateImage = _table.Row(row).stateImage;
  if (row < 0 || row >= _table.RowCount() || (stateImage != 1 && stateImage != 2)) return;
  _table.SetStateImageFromView(row, stateImage == 1 ? 2 : 1);
  ListView_RedrawItems(_list, row, row);
  if (_flagChanged) _flagChanged(row);
}

void TaskListView::ShowCount() {
  ListView_SetItemCountEx(_list, _table.RowCount(), LVSICF_NOSCROLL);
  InvalidateRect(_list, nullptr, TRUE);
}

void TaskListView::ShowSelection() {
  UpdateGuard guard(_updating);
  // Clearing every row visits every row of a large list: the list takes one
  // selection, so at most one row is selected and one has the focus, and
  // those are cleared by themselves (a list just filled holds none).
  for (const UINT mark : {LVNI_SELECTED, LVNI_FOCUSED}) {
    const int row = ListView_GetNextItem(_list, -1, mark);
    if (row >= 0) ListView_SetItemState(_list, row, 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
  const int32_t selected = _table.SelectedRow();
  if (selected >= 0) ListView_SetItemState(_list, selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void TaskListView::FollowCommit(const TableChanges& changes) {
  using Kind = TableChange::Kind;
  bool count = false, selection = false;
  for (const TableChange& change : changes) {
    count = count || (change.kind != Kind::CellChanged && change.kind != Kind::FlagChanged);
    // A virtual list keeps its selection by index: it follows the model's.
    selection = selection || change.kind == Kind::RowsReplaced || change.kind == Kind::RowDeleted;
  }
  if (count) {
    ShowCount();  // draws every row again
    if (selection) ShowSelection();
    return;
  }
  for (const TableChange& change : changes) ListView_RedrawItems(_list, change.row, change.row);
}

}  // namespace qom
