// The list-view as the task table's view, on a real list-view control.
#include "app/task_list_view_win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "program/dpi_scale.h"
#include "support/window_test_support.h"

namespace qom {
namespace {

// Drives a TaskListView between a real list-view control and a TaskTable and checks both
// directions of the traffic. Table changes reach the control through the commit listener and
// FollowCommit; clicks, keys and state changes on the control come back as WM_NOTIFY, which a
// subclass on the parent window hands to the view's OnNotify. The tests act on one side and read
// the other. Rows the view reports as ticked by the user collect in userTicks, which keeps them
// apart from flags set through the table.
class TaskListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::InitControls();
    parent = CreateWindowExW(0, WC_STATICW, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 400, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    // With LVS_OWNERDATA the control stores no texts and asks its parent for them by notification,
    // so even reading a cell back in a test depends on the forwarding subclass set below.
    list = CreateWindowExW(0, WC_LISTVIEWW, L"",
                           WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA,
                           0, 0, 780, 300, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    view = std::make_unique<TaskListView>(list, table);
    view->Configure();
    view->SetFlagChangedByUser([this](int32_t row) { userTicks.push_back(row); });
    // As the program does: the view follows the table's commits.
    table.SetCommitListener([this](const TableChanges& changes) {
      // The table outlives the view in this fixture: TearDown resets the view first, and a commit
      // after that must find the null pointer and do nothing.
      if (view) view->FollowCommit(changes);
    });
    // The static parent does not forward notifications: hand the view what
    // the main window would.
    SetWindowSubclass(parent, ForwardNotify, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  // The view goes before the windows. Notifications the list sends while it is being destroyed
  // then find self->view null in ForwardNotify and fall through to DefSubclassProc.
  void TearDown() override {
    view.reset();
    DestroyWindow(parent);
    test::PumpMessages();
  }
  static LRESULT CALLBACK ForwardNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR data) {
    auto* self = reinterpret_cast<TaskListViewTest*>(data);
    if (message == WM_NOTIFY && self->view && reinterpret_cast<const NMHDR*>(lParam)->hwndFrom == self->list) {
      return self->view->OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    }
    return DefSubclassProc(window, message, wParam, lParam);
  }
  // Goes through the control's own text query, so it shows what the view answers and not what the
  // table holds. The buffer leaves room for the 600-character path used below.
  std::string Text(int row, Column column) {
    wchar_t text[1024] = {};
    ListView_GetItemText(list, row, ColumnIndex(column), text, 1024);
    return NarrowToGbk(text);
  }
  // The control keeps the one-based state image index in bits 12 to 15. A ticked row has 0x2000
  // there, and 0x2000 >> 12 gives 2; a clear box gives 1 and a row without a box 0.
  UINT StateImage(int row) { return (ListView_GetItemState(list, row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12; }

  HWND parent = nullptr, list = nullptr;
  TaskTable table;
  std::unique_ptr<TaskListView> view;
  std::vector<int32_t> userTicks;
};

TEST_F(TaskListViewTest, HasTheEightColumnsWithTheirHeadersAndWidths) {
  HWND header = ListView_GetHeader(list);
  ASSERT_EQ(Header_GetItemCount(header), 8);
  const char* headers[] = {"启用", "编号", "开始播放时间", "结束播放时间", "循环播放次数", "音乐文件路径", "播放音量大小", "日期"};
  const int widths[] = {50, 50, 115, 115, 115, 115, 115, 50};
  for (int i = 0; i < 8; ++i) {
    wchar_t text[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = text;
    column.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(NarrowToGbk(text), headers[i]);
    EXPECT_EQ(column.cx, widths[i]);
    // The mask keeps just the alignment bits, so other format flags the control may set on a
    // column do not fail the comparison.
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
  }
  const DWORD extended = ListView_GetExtendedListViewStyle(list);
  EXPECT_TRUE(extended & LVS_EX_CHECKBOXES);
  EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
  EXPECT_TRUE(extended & LVS_EX_GRIDLINES);
  EXPECT_FALSE(extended & LVS_EX_HEADERDRAGDROP);
}

// The boxes are drawn at the window's scale, ticked and clear.
TEST_F(TaskListViewTest, TheCheckBoxesGrowWithTheDpi) {
  // The same view takes all three values from large to small, so an image list left over from an
  // earlier pass shows up as a wrong size.
  for (const int dpi : {144, 120, 96}) {
    SCOPED_TRACE(dpi);
    view->ApplyDpi(dpi);
    HIMAGELIST boxes = ListView_GetImageList(list, LVSIL_STATE);
    ASSERT_NE(boxes, nullptr);
    int width = 0, height = 0;
    ASSERT_TRUE(ImageList_GetIconSize(boxes, &width, &height));
    EXPECT_EQ(width, ScaleForDpi(16, dpi));
    EXPECT_EQ(height, ScaleForDpi(16, dpi));
    // State 0 means no box and needs no image: image 0 serves state 1 (clear) and image 1 serves
    // state 2 (ticked).
    EXPECT_EQ(ImageList_GetImageCount(boxes), 2);
  }
}

TEST_F(TaskListViewTest, ShowsTheModelsRowsTextsAndBoxes) {
  TaskRows rows(3);
  rows[0].cells = {"", "1", "8:0", "8:30", "0", "C:\\铃声\\长路径.mp3", "100"};
  // 600 characters is well past MAX_PATH, so a view that cuts long texts to a path-sized buffer
  // fails the size check below.
  rows[1].cells = {"", "2", "9:0", "9:5", "3", std::string(600, 'x'), "40"};
  rows[2].cells = {"", "3", "", "", "", "", ""};
  rows[0].stateImage = StateImageForFlag(1);
  rows[1].stateImage = StateImageForFlag(0);
  rows[2].stateImage = StateImageForFlag(-1);
  table.ReplaceAll(rows);
  ASSERT_EQ(ListView_GetItemCount(list), 3);
  EXPECT_EQ(Text(0, Column::MusicPath), "C:\\铃声\\长路径.mp3");
  EXPECT_EQ(Text(1, Column::LoopCount), "3");
  EXPECT_EQ(Text(1, Column::MusicPath).size(), 600u);
  EXPECT_EQ(StateImage(0), 2u);
  EXPECT_EQ(StateImage(1), 1u);
  EXPECT_EQ(StateImage(2), 0u);
  EXPECT_TRUE(userTicks.empty());  // loading is not the user's doing

  const int32_t added = table.InsertRow();
  table.SetCellText(added, Column::TaskId, "4");
  EXPECT_EQ(ListView_GetItemCount(list), 4);
  EXPECT_EQ(Text(3, Column::TaskId), "4");
  EXPECT_EQ(StateImage(3), 1u);  // a new row is not enabled
  table.SetEnabledFlag(3, 1);
  EXPECT_EQ(StateImage(3), 2u);
  // Task 1 leaves row 0 and the rows below move up, so row 0 must now answer with task 2.
  table.DeleteRow(0);
  EXPECT_EQ(ListView_GetItemCount(list), 3);
  EXPECT_EQ(Text(0, Column::TaskId), "2");
  EXPECT_TRUE(userTicks.empty());
}

TEST_F(TaskListViewTest, AClickOnTheBoxTicksItAndAClickOnTheTextDoesNot) {
  table.ReplaceAll(TaskRows(2));
  RECT box{}, text{};
  ListView_GetItemRect(list, 1, &box, LVIR_BOUNDS);
  // Subitem 1 is asked for because LVIR_BOUNDS on subitem 0 gives the whole row, whose middle says
  // nothing about a single cell.
  ListView_GetSubItemRect(list, 1, 1, LVIR_BOUNDS, &text);
  // The state icon sits at the left end of the row.
  const LPARAM onBox = MAKELPARAM(box.left + 8, (box.top + box.bottom) / 2);
  const LPARAM onText = MAKELPARAM((text.left + text.right) / 2, (text.top + text.bottom) / 2);
  // The text click comes first, while the flag is still 0: it has to select the row and leave the
  // flag alone.
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, onText);
  SendMessageW(list, WM_LBUTTONUP, 0, onText);
  test::PumpMessages();
  EXPECT_EQ(table.EnabledFlag(1), 0);
  EXPECT_EQ(table.SelectedRow(), 1);
  Sleep(600);  // no double click
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, onBox);
  SendMessageW(list, WM_LBUTTONUP, 0, onBox);
  test::PumpMessages();
  EXPECT_EQ(table.EnabledFlag(1), 1);
  EXPECT_EQ(StateImage(1), 2u);
  ASSERT_EQ(userTicks.size(), 1u);
  EXPECT_EQ(userTicks[0], 1);
}

TEST_F(TaskListViewTest, ARowWithoutABoxCannotBeTicked) {
  TaskRows rows(1);
  rows[0].stateImage = StateImageForFlag(-1);
  table.ReplaceAll(rows);
  SetFocus(list);
  // Space acts on the focused row, so focus is set along with the selection; otherwise the key
  // would have no row to act on and the test would prove nothing.
  ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
  test::PumpMessages();
  EXPECT_EQ(table.EnabledFlag(0), -1);
  EXPECT_TRUE(userTicks.empty());
}

TEST_F(TaskListViewTest, SelectionFollowsTheModelWhenARowIsDeleted) {
  table.ReplaceAll(TaskRows(3));
  ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(table.SelectedRow(), 2);
  table.DeleteRow(0);
  EXPECT_EQ(table.SelectedRow(), 1);
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 1);
  // The selected row itself goes this time, and the selection must not slide to the row that is
  // left.
  table.DeleteRow(1);
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), -1);
}

TEST_F(TaskListViewTest, TheUsersTickAndSelectionReachTheModel) {
  table.ReplaceAll(TaskRows(2));
  SetFocus(list);
  ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(table.SelectedRow(), 1);
  // Space ticks the focused row's box, as a click on the box does.
  SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageW(list, WM_KEYUP, VK_SPACE, 0);
  test::PumpMessages();
  EXPECT_EQ(table.EnabledFlag(1), 1);
  EXPECT_EQ(table.EnabledFlag(0), 0);
  ASSERT_FALSE(userTicks.empty());
  EXPECT_EQ(userTicks.back(), 1);
  ListView_SetItemState(list, 1, 0, LVIS_SELECTED);
  EXPECT_EQ(table.SelectedRow(), -1);
}

}  // namespace
}  // namespace qom
