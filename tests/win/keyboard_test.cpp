// The keys of the main window in the real window: the task list's menu,
// delete and edit keys, the page keys, Enter on the Add tab, the focus
// after the Open dialog and Tab out of the log box. Keys are posted to the
// control that has the focus, as the keyboard delivers them; a held
// modifier is set in the thread's key state, which the window reads.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "program/ui_names.h"
#include "support/app_window_fixture.h"

namespace qom {
namespace {

using test::Task;

enum Modifier { kNone = 0, kCtrl = 1, kShift = 2 };

class KeyboardTest : public test::AppWindowTest {
 protected:
  void OpenWithTwoTasks() {
    SeedTasks({Task("1", "8:0", "8:5", "0", "", "100"), Task("2", "9:10", "9:15", "3", "", "40")});
    Open();
  }
  HWND Main() { return app->Window().Handle(); }
  // Posts the key with the modifiers held; run the pump (or WithModals) to deliver it.
  void PostKey(HWND target, WPARAM key, int modifiers = kNone) {
    Hold(modifiers);
    const UINT down = key == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
    PostMessageW(target, down, key, 1);
    PostMessageW(target, down == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP, key, 0xC0000001);
  }
  void Press(HWND target, WPARAM key, int modifiers = kNone) {
    PostKey(target, key, modifiers);
    Pump();
    Hold(kNone);
  }
  static void Hold(int modifiers) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_CONTROL] = (modifiers & kCtrl) ? 0x80 : 0;
    state[VK_SHIFT] = (modifiers & kShift) ? 0x80 : 0;
    SetKeyboardState(state);
  }
  // Other test programs on the same desktop may hold the activation for a
  // moment; without it the thread has no focus at all.
  void FocusOn(HWND control) {
    test::PumpUntil([&] {
      SetForegroundWindow(Main());
      SetFocus(control);
      return GetFocus() == control;
    }, 3000);
  }
  // The control that gets the focus when the window is active again.
  HWND FocusOnActivation() {
    test::PumpUntil([&] {
      SetForegroundWindow(Main());
      return GetFocus() != nullptr;
    }, 3000);
    return GetFocus();
  }
  // Just below the left end of the row's ID cell, on the screen.
  POINT RowCorner(int row) {
    HWND list = Control(ControlId::TaskList);
    RECT cell{};
    ListView_GetSubItemRect(list, row, ColumnIndex(Column::TaskId), LVIR_BOUNDS, &cell);
    POINT at{cell.left, cell.bottom};
    ClientToScreen(list, &at);
    return at;
  }
};

TEST_F(KeyboardTest, ShiftF10AndTheMenuKeyOpenTheTaskMenuAtTheSelectedRow) {
  OpenWithTwoTasks();
  HWND list = Control(ControlId::TaskList);
  ClickRow(1);
  ASSERT_EQ(app->Table().SelectedRow(), 1);
  const struct {
    const char* what;
    WPARAM key;
    int modifiers;
  } keys[] = {{"Shift+F10", VK_F10, kShift}, {"the Menu key", VK_APPS, kNone}};
  for (const auto& key : keys) {
    SCOPED_TRACE(key.what);
    SetCursorPos(2, 2);  // far from the row: the menu must not follow the pointer
    FocusOn(list);
    const auto seen = WithModals({test::DismissMenu()}, [&] { PostKey(list, key.key, key.modifiers); });
    Hold(kNone);
    ASSERT_EQ(test::Describe(seen), std::vector<std::string>{"menu: 编辑任务||测试音乐||删除任务"});
    const POINT corner = RowCorner(1);
    EXPECT_NEAR(seen[0].rect.left, corner.x, 3);
    EXPECT_NEAR(seen[0].rect.top, corner.y, 3);
  }
}

TEST_F(KeyboardTest, EnterEditsAndDeleteDeletesTheSelectedTask) {
  OpenWithTwoTasks();
  HWND list = Control(ControlId::TaskList);
  ClickRow(1);
  FocusOn(list);
  Press(list, VK_RETURN);
  EXPECT_EQ(app->Window().CurrentTab(), kAddPage);
  EXPECT_EQ(Text(ControlId::TaskIdBox), "2");
  EXPECT_EQ(SelectedItem(ControlId::StartHourBox), 9);
  // The list hides with its page: its keys do nothing there, even with the focus.
  SetFocus(list);
  Press(list, VK_DELETE);
  EXPECT_EQ(app->Table().RowCount(), 2);

  // The task has no music file, so the key asks about the task itself:
  // Enter answers No and keeps it, Yes deletes it.
  const std::string question = "box: 注意： / 确定删除任务ID：1吗？ / Yes No / exclamation";
  ClickTab(kHomePage);
  ClickRow(0);
  FocusOn(list);
  EXPECT_EQ(test::Describe(WithModals({test::PressEnter()}, [&] { PostKey(list, VK_DELETE); })),
            std::vector<std::string>{question});
  EXPECT_EQ(app->Table().RowCount(), 2);
  FocusOn(list);
  EXPECT_EQ(test::Describe(WithModals({test::PressButton(IDYES)}, [&] { PostKey(list, VK_DELETE); })),
            std::vector<std::string>{question});
  ASSERT_EQ(app->Table().RowCount(), 1);
  EXPECT_EQ(app->Table().CellText(0, Column::TaskId), "2");
  EXPECT_NE(test::LogWithoutTimes(Log()).find("T    任务删除,任务编号：1\r\n"), std::string::npos) << Log();
}

// With the music file there the question about it comes alone, and its
// Cancel keeps the task.
TEST_F(KeyboardTest, DeleteOnATaskWithItsMusicAsksAboutTheFileOnly) {
  SeedTasks({Task("1", "8:0", "8:5", "0", LibraryFile("bell.mp3"), "100")});
  Open();
  HWND list = Control(ControlId::TaskList);
  ClickRow(0);
  FocusOn(list);
  EXPECT_EQ(test::Describe(WithModals({test::PressButton(IDCANCEL)}, [&] { PostKey(list, VK_DELETE); })),
            std::vector<std::string>{"box: 注意： / 是否删除音乐文件？ / Yes No Cancel / question"});
  EXPECT_EQ(app->Table().RowCount(), 1);
}

TEST_F(KeyboardTest, CtrlTabAndCtrlPageKeysChangeThePageRoundAsATabClickDoes) {
  OpenWithTwoTasks();
  HWND list = Control(ControlId::TaskList);
  FocusOn(list);
  struct Step {
    WPARAM key;
    int modifiers;
    int page;
  };
  std::vector<Step> steps;
  // Round the pages forward, then back and forth with each pair of keys.
  for (int page = 1; page <= kTabPageCount; ++page) steps.push_back({VK_TAB, kCtrl, page % kTabPageCount});
  const int last = kTabPageCount - 1;
  steps.push_back({VK_TAB, kCtrl | kShift, last});
  steps.push_back({VK_PRIOR, kCtrl, last - 1});
  steps.push_back({VK_NEXT, kCtrl, last});
  steps.push_back({VK_NEXT, kCtrl, kHomePage});
  steps.push_back({VK_PRIOR, kCtrl, last});
  for (const auto& step : steps) {
    SCOPED_TRACE(step.page);
    HWND focus = GetFocus() ? GetFocus() : Main();
    Press(focus, step.key, step.modifiers);
    EXPECT_EQ(app->Window().CurrentTab(), step.page);
    EXPECT_EQ(IsWindowVisible(Control(ControlId::AddSaveButton)) != FALSE, step.page == kAddPage);
    EXPECT_EQ(IsWindowVisible(list) != FALSE, step.page == kHomePage);
    if (GetFocus()) {
      EXPECT_TRUE(IsWindowVisible(GetFocus())) << "the focus stayed on a hidden control";
    }
  }
  // Entered from the keyboard, the Add tab prepares a new task as after a click.
  SetWindowTextW(Control(ControlId::TaskIdBox), L"x");
  Press(GetFocus() ? GetFocus() : Main(), VK_NEXT, kCtrl);
  ASSERT_EQ(app->Window().CurrentTab(), kHomePage);
  Press(GetFocus() ? GetFocus() : Main(), VK_NEXT, kCtrl);
  ASSERT_EQ(app->Window().CurrentTab(), kAddPage);
  EXPECT_EQ(Text(ControlId::TaskIdBox), "3");
  EXPECT_EQ(Text(ControlId::VolumeValueLabel), "100%");
}

TEST_F(KeyboardTest, EnterOnTheAddTabSavesTheTask) {
  OpenWithTwoTasks();
  ClickTab(kAddPage);
  SelectItem(ControlId::StartHourBox, 7);
  SelectItem(ControlId::EndHourBox, 8);
  SetWindowTextGbk(Control(ControlId::MusicPathBox), LibraryFile("bell.mp3"));
  HWND loops = Control(ControlId::LoopCountBox);
  FocusOn(loops);
  const auto seen = WithModals({}, [&] { PostKey(loops, VK_RETURN); });
  EXPECT_TRUE(test::Describe(seen).empty());
  ASSERT_EQ(app->Table().RowCount(), 3);
  EXPECT_EQ(app->Table().CellText(2, Column::StartTime), "7:0");
  EXPECT_NE(test::LogWithoutTimes(Log()).find("T    任务新建,任务编号：3\r\n"), std::string::npos) << Log();
}

// Enter presses the push button that has the focus: on 设置音乐 it opens
// the Open dialog and saves nothing.
TEST_F(KeyboardTest, EnterOnSetMusicPressesItInsteadOfSaving) {
  OpenWithTwoTasks();
  ClickTab(kAddPage);
  HWND button = Control(ControlId::SetMusicButton);
  FocusOn(button);
  const auto seen = WithModals({test::CancelOpenDialog()}, [&] { PostKey(button, VK_RETURN); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, test::ModalKind::OpenDialog);
  EXPECT_EQ(app->Table().RowCount(), 2) << "Enter saved a task";
  EXPECT_EQ(app->Window().CurrentTab(), kAddPage);
}

TEST_F(KeyboardTest, AfterTheOpenDialogTheFocusIsBackOnSetMusic) {
  OpenWithTwoTasks();
  ClickTab(kAddPage);
  HWND button = Control(ControlId::SetMusicButton);
  FocusOn(Control(ControlId::LoopCountBox));
  const auto seen = WithModals({test::CancelOpenDialog()}, [&] { Click(ControlId::SetMusicButton); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, test::ModalKind::OpenDialog);
  Pump();
  EXPECT_EQ(FocusOnActivation(), button);
}

TEST_F(KeyboardTest, TabLeavesTheLogBox) {
  OpenWithTwoTasks();
  HWND log = Control(ControlId::LogBox);
  FocusOn(log);
  if (GetFocus() != log) GTEST_SKIP() << "another program holds the activation of this desktop";
  Press(log, VK_TAB);
  // Read as the window has it once active (the activation may have gone meanwhile).
  EXPECT_EQ(FocusOnActivation(), Control(ControlId::TaskList)) << "Tab stayed in the log box";
  FocusOn(Control(ControlId::TaskList));
  Press(Control(ControlId::TaskList), VK_TAB, kShift);
  EXPECT_EQ(FocusOnActivation(), log) << "Shift+Tab comes back";
}

}  // namespace
}  // namespace qom
