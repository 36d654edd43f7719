// The main window as built from its design, in this process, under Wine.
#include "app/main_window_win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/win_text_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "program/dpi_scale.h"
#include "program/window_design.h"
#include "support/call_journal.h"
#include "support/window_test_support.h"

namespace qom {
namespace {

using fakes::Call;

// Each event into the journal, as the call the window made.
class RecordingEvents : public MainWindowEventsWin {
 public:
  // The journal is held by reference, so it has to outlive this object; the fixture ensures that
  // by declaring the journal before the events.
  explicit RecordingEvents(fakes::CallJournal& journal) : _journal(journal) {}
  void OnMainWindowCreated() override { _journal.Add(Call("OnMainWindowCreated")); }
  void OnMainWindowDestroying() override { _journal.Add(Call("OnMainWindowDestroying")); }
  void OnTabChangedByUser() override { _journal.Add(Call("OnTabChangedByUser")); }
  // The call is recorded before the throw, so a request that fails still counts in the journal and
  // a test can tell "asked and failed" from "not asked".
  void OnTaskMenuRequested() override {
    _journal.Add(Call("OnTaskMenuRequested"));
    if (menuThrows) throw std::runtime_error("menu failed");
  }
  void OnTaskMenuCommand(int id) override { _journal.Add(Call("OnTaskMenuCommand", id)); }
  void OnAddSaveClicked() override { _journal.Add(Call("OnAddSaveClicked")); }
  void OnSetMusicClicked() override { _journal.Add(Call("OnSetMusicClicked")); }
  void OnVolumeSliderMoved() override { _journal.Add(Call("OnVolumeSliderMoved")); }
  void OnCleanUpClicked() override { _journal.Add(Call("OnCleanUpClicked")); }
  void OnStartAtBootClicked() override { _journal.Add(Call("OnStartAtBootClicked")); }
  void OnPowerOffSettingChanged() override { _journal.Add(Call("OnPowerOffSettingChanged")); }
  void OnTaskFlagChangedByUser() override { _journal.Add(Call("OnTaskFlagChangedByUser")); }
  void OnUnmuteSettingChanged() override { _journal.Add(Call("OnUnmuteSettingChanged")); }
  // The window waits for this answer before it closes. With mayClose at its default of true, a
  // close request goes through to OnMainWindowDestroying.
  bool OnCloseRequested() override {
    _journal.Add(Call("OnCloseRequested"));
    return mayClose;
  }
  void OnTaskMenuKey() override { _journal.Add(Call("OnTaskMenuKey")); }
  void OnDeleteTaskKey() override { _journal.Add(Call("OnDeleteTaskKey")); }
  void OnTrayMenuCommand(int id) override { _journal.Add(Call("OnTrayMenuCommand", id)); }
  // Kept as a plain value and not journalled; 0 means that no change of scale has been heard.
  void OnDpiChanged(int dpi) override { heardDpi = dpi; }
  // The id is narrowed to 32 bits so that the entry is built from the same type as the expected
  // Call("OnTimer", 0x4E42u).
  void OnTimer(uintptr_t id) override { _journal.Add(Call("OnTimer", static_cast<uint32_t>(id))); }
  void OnSystemTimeChanged() override { _journal.Add(Call("OnSystemTimeChanged")); }
  void OnResumedFromSleep() override { _journal.Add(Call("OnResumedFromSleep")); }
  void OnWakeSettingChanged() override { _journal.Add(Call("OnWakeSettingChanged")); }
  void OnTimeSyncSettingChanged() override { _journal.Add(Call("OnTimeSyncSettingChanged")); }
  // Not in the journal: the month calendar asks while the window is made.
  std::vector<uint32_t> BoldDays(int year, int month, int count) override {
    // Year, month and count are kept as one call text, so a single comparison in the test checks
    // all three.
    boldDaysAsked = Call("BoldDays", year, month, count);
    return boldDays;
  }
  // The list sends notifications of its own while it is shown and clicked; those get 0 and leave
  // no entry. The probe alone is recorded, and its answer of 7 cannot be mistaken for a default 0,
  // which lets a test see that the result travels back to the sender.
  LRESULT OnTaskListNotify(const NMHDR& header) override {
    if (header.code == kProbeNotification) _journal.Add(Call("OnTaskListNotify"));
    return header.code == kProbeNotification ? 7 : 0;
  }
  // LVN_FIRST is -100 as an unsigned number, so this is -190: still inside the range reserved for
  // list views, which ends at -199.
  static constexpr UINT kProbeNotification = LVN_FIRST - 90;  // no code the list sends

  // Switches OnTaskMenuRequested between a normal answer and an exception; a test may flip it
  // while the window is open.
  bool menuThrows = false;
  int heardDpi = 0;
  std::string boldDaysAsked;
  std::vector<uint32_t> boldDays;
  bool mayClose = true;

 private:
  fakes::CallJournal& _journal;
};

// Gives each test a real, visible window whose events end in a journal. Tests drive the controls
// with messages, pump the queue, then compare the journal and the state of the controls.
class MainWindowTest : public ::testing::Test {
 protected:
  // The common controls must be registered before the window creates its children. The window is
  // really shown, because IsWindowVisible is false for a child of a hidden parent. A failed Create
  // ends SetUp with a fatal failure, and the test body does not run.
  void SetUp() override {
    test::InitControls();
    ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr), events, SW_SHOW));
    Pump();
  }
  // A test may have closed the window itself, as the Esc test does, so the handle is checked
  // first. The last pump empties the queue while the window object and its events still exist.
  void TearDown() override {
    if (IsWindow(window.Handle())) DestroyWindow(window.Handle());
    Pump();
  }
  // Posted messages pass through PreTranslate here before they are dispatched. Messages given to
  // SendMessageW go straight to the window procedure and skip it, which is why the tests of Esc
  // and Enter post their keys.
  void Pump() {
    test::PumpMessages([this](MSG& m) { return window.PreTranslate(m); });
  }
  // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
  // returns a handle. On a missing control the failure is noted and the caller goes on with
  // nullptr.
  HWND Get(ControlId id) {
    HWND control = window.Control(id);
    EXPECT_NE(control, nullptr) << static_cast<int>(id);
    return control;
  }
  // By design name, for the tests of the design itself.
  HWND Get(const char* name) {
    HWND control = window.Control(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  LONG_PTR Style(ControlId id) { return GetWindowLongPtrW(Get(id), GWL_STYLE); }

  // The order of these members matters: events binds to calls, so calls is built first, and
  // window, declared last, is destroyed before the events it reports to.
  fakes::CallJournal calls;
  RecordingEvents events{calls};
  MainWindow window;
};

// The design as the window must show it: name, window class, page,
// position relative to the tab control or group box, size, text.
struct ExpectedControl {
  const char* name;
  const wchar_t* className;
  // The tab on which the control shows. -1 matches no tab, so such a control must stay hidden on
  // all pages tested.
  int page;
  // Design name of the group box that x and y are measured from; an empty string means the tab
  // control. It must not be nullptr, since the tests read its first character.
  const char* parent;
  // A height of -1 is not checked; the combo boxes use it, as the closed height of a combo box
  // follows its font and not the size it is given.
  int x, y, width, height;
  // nullptr leaves the text unchecked, while "" demands an empty text.
  const char* text;
};

const ExpectedControl kExpected[] = {
    {"超级列表框1", WC_LISTVIEWW, 0, "", 28, 7, 732, 233, ""},
    {"编辑框日志", WC_EDITW, 0, "", 29, 244, 731, 197, nullptr},
    {"透明标签8", WC_STATICW, 1, "", 40, 11, 56, 32, "任务ID"},
    {"编辑框任务ID", WC_EDITW, 1, "", 92, 15, 28, 24, ""},
    {"分组框1", WC_BUTTONW, 1, "", 31, 55, 729, 72, "    一丶设置时间"},
    {"分组框3", WC_BUTTONW, 1, "", 31, 135, 729, 72, "    二丶设置音乐"},
    {"分组框2", WC_BUTTONW, 1, "", 31, 216, 729, 72, "    三丶设置音量"},
    {"按钮2", WC_BUTTONW, 1, "", 668, 304, 88, 32, "添加保存"},
    {"编辑框音乐路径", WC_EDITW, -1, "", 42, 420, 38, 20, ""},
    {"透明标签1", WC_STATICW, 1, "分组框1", 20, 24, 96, 32, "开始播放时间"},
    {"组合框1时", WC_COMBOBOXW, 1, "分组框1", 100, 30, 64, -1, nullptr},
    {"透明标签2", WC_STATICW, 1, "分组框1", 168, 24, 16, 32, "时"},
    {"组合框1分", WC_COMBOBOXW, 1, "分组框1", 188, 30, 64, -1, nullptr},
    {"透明标签3", WC_STATICW, 1, "分组框1", 260, 24, 16, 32, "分"},
    {"透明标签4", WC_STATICW, 1, "分组框1", 284, 26, 96, 32, "结束播放时间"},
    {"组合框1时1", WC_COMBOBOXW, 1, "分组框1", 364, 32, 64, -1, nullptr},
    {"透明标签5", WC_STATICW, 1, "分组框1", 436, 26, 16, 32, "时"},
    {"组合框1分1", WC_COMBOBOXW, 1, "分组框1", 452, 32, 64, -1, nullptr},
    {"透明标签6", WC_STATICW, 1, "分组框1", 524, 26, 16, 32, "分"},
    {"按钮1设置音乐", WC_BUTTONW, 1, "分组框3", 16, 24, 88, 29, "设置音乐"},
    {"透明标签7", WC_STATICW, 1, "分组框3", 135, 21, 216, 32, "是否循环播放（默认0循环到结束播放）\r\n"},
    {"编辑框循环播放次数", WC_EDITW, 1, "分组框3", 351, 23, 72, 24, "0"},
    {"透明标签9", WC_STATICW, 1, "分组框2", 9, 25, 80, 32, "音量大小:"},
    {"滑块条1", TRACKBAR_CLASSW, 1, "分组框2", 73, 22, 536, 40, nullptr},
    {"透明标签音量大小", WC_STATICW, 1, "分组框2", 625, 18, 80, 32, ""},
    {"选择框开机启动", WC_BUTTONW, 2, "", 48, 16, 96, 24, "开机启动"},
    {"按钮1清理无用文件", WC_BUTTONW, 2, "", 139, 10, 112, 32, "清理无用音乐文件"},
    {"选择框1定时关机", WC_BUTTONW, 2, "", 51, 65, 76, 32, "定时关机"},
    {"组合框1定时关机时", WC_COMBOBOXW, 2, "", 136, 70, 64, -1, nullptr},
    {"组合框1定时关机分", WC_COMBOBOXW, 2, "", 224, 70, 64, -1, nullptr},
    {"选择框广播时取消静音", WC_BUTTONW, 2, "", 48, 150, 160, 24, "广播时取消静音"},
    {"选择框自动校准时间", WC_BUTTONW, 2, "", 48, 186, 160, 24, "自动校准时间"},
    {"选择框同时校准电脑时间", WC_BUTTONW, 2, "", 48, 222, 200, 24, "同时校准电脑时间"},
    {"标签时钟", WC_STATICW, 0, "", 29, 443, 731, 16, ""},
};

TEST_F(MainWindowTest, WindowHasTheDesignedTitleSizeAndFrame) {
  HWND main = window.Handle();
  EXPECT_EQ(GetWindowTextGbk(main), "QOM定时广播 - 1.0.01");
  // The outer rectangle includes title bar and frame, so the designed size is that of the whole
  // window and not of its client area.
  RECT outer{};
  GetWindowRect(main, &outer);
  EXPECT_EQ(outer.right - outer.left, 780);
  EXPECT_EQ(outer.bottom - outer.top, 517);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Both midpoints come from integer division and may each lose a half, hence the tolerance of 1.
  // On a work area from 0 to 1024, a window from 122 to 902 has its midpoint at 512, as the area
  // has.
  EXPECT_NEAR((outer.left + outer.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR((outer.top + outer.bottom) / 2, (work.top + work.bottom) / 2, 1);
  const LONG_PTR style = GetWindowLongPtrW(main, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_EQ(GetMenu(main), nullptr);
  ASSERT_GT(calls.Size(), 0u);
  // The first entry counts, not just some entry: nothing may be reported to the events before they
  // have heard that the window exists.
  EXPECT_EQ(calls.Entries().front(), Call("OnMainWindowCreated"));
}

TEST_F(MainWindowTest, TabControlHasThreeVerticalTabsAndStartsOnHome) {
  HWND tab = Get(ControlId::Tabs);
  EXPECT_EQ(test::ClassNameOf(tab), WC_TABCONTROLW);
  RECT rect = test::RectIn(tab, window.Handle());
  EXPECT_EQ(rect.left, 8);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right - rect.left, 768);
  EXPECT_EQ(rect.bottom - rect.top, 480);
  EXPECT_TRUE(GetWindowLongPtrW(tab, GWL_STYLE) & TCS_VERTICAL);
  ASSERT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 5);
  const char* titles[] = {"主页", "添加", "设置", "日历", "区域"};
  for (int i = 0; i < 5; ++i) {
    wchar_t text[32] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 32;
    SendMessageW(tab, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(NarrowToGbk(text), titles[i]);
  }
  EXPECT_EQ(window.CurrentTab(), 0);
  // Vertical tabs stand one above the other along the left edge.
  RECT first{}, second{};
  TabCtrl_GetItemRect(tab, 0, &first);
  TabCtrl_GetItemRect(tab, 1, &second);
  // In a horizontal row both tabs would have the same top, and this would fail. The 2 pixels allow
  // for neighbouring tabs whose rectangles overlap slightly.
  EXPECT_GE(second.top, first.bottom - 2);
  EXPECT_LT(first.right, 60);
}

TEST_F(MainWindowTest, EveryControlHasItsDesignedKindPlaceSizeAndText) {
  HWND tab = Get(ControlId::Tabs);
  for (const ExpectedControl& expected : kExpected) {
    SCOPED_TRACE(expected.name);
    HWND control = Get(expected.name);
    // Get has already noted the failure; going on lets one run report on the remaining rows of the
    // table too.
    if (!control) continue;
    EXPECT_EQ(test::ClassNameOf(control), expected.className);
    HWND reference = expected.parent[0] ? window.Control(expected.parent) : tab;
    // The position is taken relative to the group box or tab control of the row, so a group box
    // that is out of place fails in its own row and not again in the rows of its children.
    const RECT rect = test::RectIn(control, reference);
    EXPECT_EQ(rect.left, expected.x);
    EXPECT_EQ(rect.top, expected.y);
    EXPECT_EQ(rect.right - rect.left, expected.width);
    if (expected.height >= 0) {
      EXPECT_EQ(rect.bottom - rect.top, expected.height);
    }
    if (expected.text) {
      EXPECT_EQ(GetWindowTextGbk(control), expected.text);
    }
  }
}

TEST_F(MainWindowTest, ControlsShowOnlyOnTheirOwnPage) {
  for (int page = 0; page < 3; ++page) {
    window.SetCurrentTab(page);
    Pump();
    EXPECT_EQ(window.CurrentTab(), page);
    // The whole table is checked on each page, the hidden controls as well as the visible ones, so
    // a control left over from the page before is found.
    for (const ExpectedControl& expected : kExpected) {
      EXPECT_EQ(IsWindowVisible(Get(expected.name)) != FALSE, expected.page == page)
          << expected.name << " on page " << page;
    }
  }
  // Made current from code: no tab-changed event.
  EXPECT_EQ(calls.Count(Call("OnTabChangedByUser")), 0);
}

TEST_F(MainWindowTest, ControlSettingsMatchTheDesign) {
  EXPECT_TRUE(Style(ControlId::LogBox) & ES_MULTILINE);
  EXPECT_TRUE(Style(ControlId::LogBox) & ES_READONLY);
  EXPECT_FALSE(Style(ControlId::LogBox) & (WS_VSCROLL | WS_HSCROLL));
  EXPECT_TRUE(Style(ControlId::TaskIdBox) & WS_DISABLED);
  EXPECT_TRUE(Style(ControlId::TaskIdBox) & ES_READONLY);
  EXPECT_FALSE(IsWindowEnabled(Get(ControlId::TaskIdBox)));
  for (const ControlId combo : {ControlId::StartHourBox, ControlId::StartMinuteBox, ControlId::EndHourBox,
                                 ControlId::EndMinuteBox, ControlId::PowerOffHourBox, ControlId::PowerOffMinuteBox}) {
    SCOPED_TRACE(static_cast<int>(combo));
    // The combo box kind is a number in the lowest two bits, not a set of flags: CBS_DROPDOWN is 2
    // and CBS_DROPDOWNLIST is 3. A test for a single bit would not tell them apart.
    EXPECT_EQ(Style(combo) & 3, CBS_DROPDOWNLIST);
    EXPECT_FALSE(Style(combo) & CBS_SORT);
    // The window creates the boxes empty. Nothing fills them here because the recording events add
    // no hours or minutes.
    EXPECT_EQ(SendMessageW(Get(combo), CB_GETCOUNT, 0, 0), 0);
  }
  HWND slider = Get(ControlId::VolumeSlider);
  EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 1);
  EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 100);
  EXPECT_EQ(SendMessageW(slider, TBM_GETLINESIZE, 0, 0), 1);
  EXPECT_EQ(SendMessageW(slider, TBM_GETPAGESIZE, 0, 0), 5);
  EXPECT_TRUE(Style(ControlId::VolumeSlider) & TBS_AUTOTICKS);
  // Without these two styles the slider lies horizontally and has its ticks below.
  EXPECT_FALSE(Style(ControlId::VolumeSlider) & (TBS_VERT | TBS_TOP));
  // Button kinds are numbers as well, so the type field is masked out and compared as a whole; the
  // same goes for the group box below and for LVS_TYPEMASK of the list.
  EXPECT_EQ(Style(ControlId::StartAtBootCheckBox) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(Style(ControlId::PowerOffCheckBox) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(SendMessageW(Get(ControlId::StartAtBootCheckBox), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(Get(ControlId::PowerOffCheckBox), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(Style(ControlId::UnmuteCheckBox) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(SendMessageW(Get(ControlId::UnmuteCheckBox), BM_GETCHECK, 0, 0), BST_CHECKED);
  // True time is on as designed; setting the Windows clock too is not.
  EXPECT_EQ(SendMessageW(Get(ControlId::AutoTimeSyncCheckBox), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Get(ControlId::SetPcClockCheckBox), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(Style(ControlId::TimeGroup) & BS_TYPEMASK, BS_GROUPBOX);

  HWND list = Get(ControlId::TaskList);
  const LONG_PTR listStyle = Style(ControlId::TaskList);
  EXPECT_EQ(listStyle & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(listStyle & LVS_SINGLESEL);
  EXPECT_TRUE(listStyle & LVS_SHOWSELALWAYS);
  EXPECT_FALSE(listStyle & (LVS_SORTASCENDING | LVS_SORTDESCENDING | LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER));
  EXPECT_TRUE(GetWindowLongPtrW(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

TEST_F(MainWindowTest, TaskMenuHasItsFiveItems) {
  HMENU menu = window.TaskMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 5);
  // nullptr stands for a separator, which is checked by its type because it has no text.
  const char* texts[] = {"编辑任务", nullptr, "测试音乐", nullptr, "删除任务"};
  for (int i = 0; i < 5; ++i) {
    // A fresh structure for each item: GetMenuItemInfoW writes the length of the text back into
    // cch, and a reused one would offer too small a buffer to the next, longer text.
    MENUITEMINFOW info{};
    wchar_t text[32] = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 32;
    // TRUE asks by position. Asking by command id would not reach the separators.
    ASSERT_TRUE(GetMenuItemInfoW(menu, i, TRUE, &info));
    if (!texts[i]) {
      EXPECT_TRUE(info.fType & MFT_SEPARATOR) << i;
      continue;
    }
    EXPECT_EQ(NarrowToGbk(text), texts[i]);
    EXPECT_FALSE(info.fState & (MFS_DISABLED | MFS_CHECKED)) << i;
  }
}

TEST_F(MainWindowTest, LoopCountBoxTakesOnlyTypedDigitsAndMinusButPasteIsFree) {
  HWND edit = Get(ControlId::LoopCountBox);
  SetWindowTextW(edit, L"");
  // Seven characters are typed in order; a, x and ; are dropped, which leaves 5, - and 2.
  for (wchar_t c : std::wstring(L"a5-x;2")) PostMessageW(edit, WM_CHAR, c, 0);
  Pump();
  EXPECT_EQ(GetWindowTextGbk(edit), "5-2");
  // Backspace arrives as a character too (code 8), so the filter has to let it through although it
  // is neither a digit nor a minus.
  PostMessageW(edit, WM_CHAR, VK_BACK, 0);
  Pump();
  EXPECT_EQ(GetWindowTextGbk(edit), "5-");
  // Text set or pasted is not filtered.
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"abc"));
  // The inserted text lands at the caret, which stands behind the minus after the typing, so the
  // letters are appended.
  EXPECT_EQ(GetWindowTextGbk(edit), "5-abc");
}

TEST_F(MainWindowTest, SliderRaisesItsEventOnlyWhenTheUserMovesIt) {
  HWND slider = Get(ControlId::VolumeSlider);
  window.SetCurrentTab(1);
  // A position set by message sends no notification to the parent. This is what lets the program
  // load a volume without seeming to be the user.
  SendMessageW(slider, TBM_SETPOS, TRUE, 40);
  Pump();
  EXPECT_EQ(calls.Count(Call("OnVolumeSliderMoved")), 0);
  SetFocus(slider);
  // The left arrow moves by the line size, which the design sets to 1: 40 becomes 39.
  SendMessageW(slider, WM_KEYDOWN, VK_LEFT, 0);
  SendMessageW(slider, WM_KEYUP, VK_LEFT, 0);
  Pump();
  EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 39);
  // At least one, not exactly one: the trackbar can notify both for the step and for the release
  // of the key.
  EXPECT_GE(calls.Count(Call("OnVolumeSliderMoved")), 1);
}

TEST_F(MainWindowTest, UserClickOnATabRaisesTheTabEvent) {
  HWND tab = Get(ControlId::Tabs);
  RECT item{};
  TabCtrl_GetItemRect(tab, 1, &item);
  // The middle of the second tab, in the tab control's own client coordinates, as mouse messages
  // expect them.
  const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(tab, WM_LBUTTONUP, 0, at);
  Pump();
  EXPECT_EQ(window.CurrentTab(), 1);
  EXPECT_EQ(calls.Count(Call("OnTabChangedByUser")), 1);
  // The recording event does nothing but note the call, so these two checks show that the window
  // itself switches the page.
  EXPECT_TRUE(IsWindowVisible(Get(ControlId::AddSaveButton)));
  EXPECT_FALSE(IsWindowVisible(Get(ControlId::TaskList)));
}

TEST_F(MainWindowTest, ButtonsAndCheckBoxesReachTheirHandlers) {
  struct Route {
    ControlId control;
    const char* event;  // the handler it reaches
  };
  const Route routes[] = {
      {ControlId::AddSaveButton, "OnAddSaveClicked"},
      {ControlId::SetMusicButton, "OnSetMusicClicked"},
      {ControlId::CleanUpButton, "OnCleanUpClicked"},
      {ControlId::StartAtBootCheckBox, "OnStartAtBootClicked"},
      {ControlId::UnmuteCheckBox, "OnUnmuteSettingChanged"},
  };
  // The journal is not cleared between the rounds. A count of 1 works because no event appears
  // twice in the table.
  for (const Route& route : routes) {
    SendMessageW(Get(route.control), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(calls.Count(Call(route.event)), 1) << route.event;
  }
  // BM_CLICK acts as a full press and release, so the automatic check box has also changed its own
  // state, from unchecked at the start to checked.
  EXPECT_EQ(SendMessageW(Get(ControlId::StartAtBootCheckBox), BM_GETCHECK, 0, 0), BST_CHECKED);
  for (int id : {kMenuEditTask, kMenuTestMusic, kMenuDeleteTask}) {
    // A zero high word and a zero lParam mark the command as coming from a menu and not from a
    // control. SendMessageW returns after the handler has run, so no pump is needed.
    SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    EXPECT_EQ(calls.Count(Call("OnTaskMenuCommand", id)), 1);
  }
}

// The window's messages beyond the design's controls reach one named event
// each: the timers with their id, a resume (not a suspend), a change of the
// system's clock, the wake box and the two true-time boxes.
TEST_F(MainWindowTest, TimersPowerClockAndSettingsBoxesReachTheirNamedEvents) {
  struct Case {
    UINT message;
    WPARAM wParam;
    // Compared with the journal text as it stands, so it includes the parentheses, unlike the
    // names in the box table below, which go through Call first.
    const char* event;  // nullptr: none
  };
  // Held in a named string because the table keeps its c_str(); a temporary would be gone before
  // the loop reads it.
  const std::string timer = Call("OnTimer", 0x4E42u);
  const Case cases[] = {
      {WM_TIMER, 0x4E42, timer.c_str()},
      {WM_TIMECHANGE, 0, "OnSystemTimeChanged()"},
      {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, "OnResumedFromSleep()"},
      {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, "OnResumedFromSleep()"},
      {WM_POWERBROADCAST, PBT_APMSUSPEND, nullptr},
  };
  for (const Case& c : cases) {
    // Entries are read from this mark on, so each message is judged by what it caused alone. That
    // also catches a second, unwanted event, and for the suspend message an event where there
    // should be none.
    const size_t before = calls.Entries().size();
    SendMessageW(window.Handle(), c.message, c.wParam, 0);
    const std::vector<std::string> heard = calls.EntriesFrom(before);
    if (c.event) {
      EXPECT_EQ(heard, std::vector<std::string>{c.event}) << c.message << " " << c.wParam;
    } else {
      EXPECT_TRUE(heard.empty()) << c.message << " " << c.wParam;
    }
  }
  window.SetCurrentTab(kSettingsPage);
  const struct {
    ControlId box;
    const char* event;
  } boxes[] = {
      {ControlId::WakeCheckBox, "OnWakeSettingChanged"},
      {ControlId::AutoTimeSyncCheckBox, "OnTimeSyncSettingChanged"},
      {ControlId::SetPcClockCheckBox, "OnTimeSyncSettingChanged"},
  };
  for (const auto& box : boxes) {
    // Two of the boxes share one event, so the count is compared with the one before: for the last
    // box it goes from 1 to 2.
    const int before = calls.Count(Call(box.event));
    SendMessageW(Get(box.box), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(calls.Count(Call(box.event)), before + 1) << box.event;
  }
}

// The month calendar's request for its bold days is answered by the event,
// as many months as it gives; the task list's notifications go to theirs.
TEST_F(MainWindowTest, TheMonthCalendarsDaysAndTheTaskListsNotificationsAreAskedOfTheEvents) {
  // Bit 0 stands for day 1. 0x5 therefore marks days 1 and 3, and 0x80000001 days 1 and 31, which
  // covers both ends of the 32-bit value.
  events.boldDays = {0x5, 0x80000001u};
  // The filler shows which entries the window wrote. Three months are asked for but the event
  // gives two, so the third must keep its 0xAA.
  MONTHDAYSTATE states[3] = {0xAA, 0xAA, 0xAA};
  NMDAYSTATE request{};
  request.nmhdr.hwndFrom = Get(ControlId::MonthCalendar);
  request.nmhdr.idFrom = static_cast<UINT_PTR>(ControlId::MonthCalendar);
  request.nmhdr.code = MCN_FIRST - 1;  // MCN_GETDAYSTATE as the control sends it
  request.stStart.wYear = 2027;
  request.stStart.wMonth = 2;
  request.cDayState = 3;
  request.prgDayState = states;
  SendMessageW(window.Handle(), WM_NOTIFY, request.nmhdr.idFrom, reinterpret_cast<LPARAM>(&request));
  EXPECT_EQ(events.boldDaysAsked, Call("BoldDays", 2027, 2, 3));
  EXPECT_EQ(states[0], 0x5u);
  EXPECT_EQ(states[1], 0x80000001u);
  EXPECT_EQ(states[2], 0xAAu);  // past what the event gave: left as it was

  NMHDR probe{Get(ControlId::TaskList), static_cast<UINT_PTR>(ControlId::TaskList), RecordingEvents::kProbeNotification};
  // The window has to hand back the 7 from the event as the result of WM_NOTIFY; a window that
  // calls the event but drops its answer fails here.
  EXPECT_EQ(SendMessageW(window.Handle(), WM_NOTIFY, probe.idFrom, reinterpret_cast<LPARAM>(&probe)), 7);
  EXPECT_EQ(calls.Count(Call("OnTaskListNotify")), 1);
}

// A right-button press on a row selects it and asks for the menu; one below
// the rows does neither.
TEST_F(MainWindowTest, RightButtonOnARowAndDoubleClickOnTheListAskForTheMenu) {
  HWND list = Get(ControlId::TaskList);
  // Two rows of one column: the task table's view is not part of this test.
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = 200;
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  // No item is inserted; setting the count is what gives the list its rows.
  ListView_SetItemCountEx(list, 2, LVSICF_NOSCROLL);
  RECT row{};
  // The second row is used so that the selected index, 1, cannot be confused with a list that
  // simply selects its first row.
  ListView_GetItemRect(list, 1, &row, LVIR_BOUNDS);
  // 40 pixels below the last row lies empty list space. This press comes first, while nothing is
  // selected yet, so the checks after it can demand an empty selection and no request.
  SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, row.bottom + 40));
  SendMessageW(list, WM_RBUTTONUP, 0, MAKELPARAM(40, row.bottom + 40));
  Pump();
  EXPECT_EQ(calls.Count(Call("OnTaskMenuRequested")), 0);
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), -1);
  SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, (row.top + row.bottom) / 2));
  SendMessageW(list, WM_RBUTTONUP, 0, MAKELPARAM(40, (row.top + row.bottom) / 2));
  Pump();
  EXPECT_EQ(calls.Count(Call("OnTaskMenuRequested")), 1);
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 1);
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 40));
  Pump();
  // One request is already there from the right button, so 2 means that the double click added at
  // least one.
  EXPECT_GE(calls.Count(Call("OnTaskMenuRequested")), 2);
}

TEST_F(MainWindowTest, AFailingMenuRequestIsDroppedAndTheListGoesOn) {
  HWND list = Get(ControlId::TaskList);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = 200;
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  ListView_SetItemCountEx(list, 1, LVSICF_NOSCROLL);
  RECT row{};
  ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS);
  const LPARAM onTheRow = MAKELPARAM(40, (row.top + row.bottom) / 2);
  events.menuThrows = true;
  SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, onTheRow);
  SendMessageW(list, WM_RBUTTONUP, 0, onTheRow);
  Pump();
  // The count proves that the handler was reached and threw; the exception must end inside the
  // window, or it would leave the message handling and fail the test.
  EXPECT_EQ(calls.Count(Call("OnTaskMenuRequested")), 1);
  EXPECT_TRUE(IsWindow(list));
  // The same press again, now without the exception: a second request shows that the failure left
  // the list able to ask.
  events.menuThrows = false;
  SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, onTheRow);
  SendMessageW(list, WM_RBUTTONUP, 0, onTheRow);
  Pump();
  EXPECT_EQ(calls.Count(Call("OnTaskMenuRequested")), 2);
}

TEST_F(MainWindowTest, EscClosesTheWindowAndRunsTheShutdownOnce) {
  HWND list = Get(ControlId::TaskList);
  SetFocus(list);
  // Posted to the list and not to the main window: Esc has to work from whichever control has the
  // focus, and it is PreTranslate, run by the pump, that sees it.
  PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  // Holds whether the handle has been reset or is still the old one, as IsWindow is false for
  // both.
  EXPECT_FALSE(IsWindow(window.Handle()));
  EXPECT_EQ(calls.Count(Call("OnMainWindowDestroying")), 1);
}

TEST_F(MainWindowTest, EscOnADroppedDownComboOnlyClosesItsList) {
  window.SetCurrentTab(1);
  HWND combo = Get(ControlId::StartHourBox);
  // The design leaves the box empty, so it gets one entry to drop down.
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"0"));
  SetFocus(combo);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The key is judged while the list is down: posted and pumped, the list
  // could close first whenever another window takes the activation.
  MSG key{combo, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  // false means that PreTranslate leaves the key to the combo box instead of closing the window.
  // The key is judged here but not dispatched.
  EXPECT_FALSE(window.PreTranslate(key));
  Pump();
  EXPECT_TRUE(IsWindow(window.Handle()));
  EXPECT_EQ(calls.Count(Call("OnMainWindowDestroying")), 0);
}

TEST_F(MainWindowTest, EnterAndF1DoNothing) {
  window.SetCurrentTab(1);
  HWND edit = Get(ControlId::LoopCountBox);
  // The control that would get the focus if Enter were treated like Tab. It must differ from the
  // edit box, or the focus check below could not show anything.
  HWND next = GetNextDlgTabItem(window.Handle(), edit, FALSE);
  ASSERT_NE(next, edit);
  SetForegroundWindow(window.Handle());
  SetFocus(edit);
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(edit, WM_KEYDOWN, VK_F1, 0);
  Pump();
  // Other test programs on the same desktop may take the activation away;
  // what matters is that the focus did not go on to the next control.
  EXPECT_NE(GetFocus(), next);
  // GetFocus returns null when this thread has lost the activation. If there is a focus at all, it
  // must still be in the edit box.
  if (GetFocus()) {
    EXPECT_EQ(GetFocus(), edit);
  }
  EXPECT_TRUE(IsWindow(window.Handle()));
  EXPECT_EQ(GetWindowTextGbk(edit), "0");
}

TEST_F(MainWindowTest, CheckBoxesAreFoundInControlOrder) {
  // Each entry pairs a design name with its handle. The order is not that of kExpected: the
  // power-off box comes before the start-at-boot box here, the other way round there.
  const auto boxes = window.CheckBoxes();
  // The day group's boxes are the editor's and not among them.
  ASSERT_EQ(boxes.size(), 7u);
  EXPECT_EQ(boxes[0].first, "选择框1定时关机");
  EXPECT_EQ(boxes[1].first, "选择框开机启动");
  EXPECT_EQ(boxes[1].second, Get(ControlId::StartAtBootCheckBox));
  EXPECT_EQ(boxes[2].first, "选择框睡眠唤醒");
  EXPECT_EQ(boxes[2].second, Get(ControlId::WakeCheckBox));
  EXPECT_EQ(boxes[3].first, "选择框仅工作日");
  EXPECT_EQ(boxes[4].first, "选择框广播时取消静音");
  EXPECT_EQ(boxes[5].first, "选择框自动校准时间");
  EXPECT_EQ(boxes[5].second, Get(ControlId::AutoTimeSyncCheckBox));
  EXPECT_EQ(boxes[6].first, "选择框同时校准电脑时间");
}

TEST_F(MainWindowTest, ANewDpiLaysTheWindowOutAgainInTheSuggestedRectangle) {
  // What Windows sends when the window is moved to a screen at 125 % (the
  // window at 150 % would not fit the test's desktop).
  RECT suggested{10, 20, 10 + ScaleForDpi(kMainWindowWidth, 120), 20 + ScaleForDpi(kMainWindowHeight, 120)};
  // The two halves of wParam carry the horizontal and vertical dpi, which Windows gives as equal.
  // 120 is 1.25 times the usual 96.
  SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
  Pump();
  EXPECT_EQ(events.heardDpi, 120);
  EXPECT_EQ(window.Dpi(), 120);
  RECT outer{};
  GetWindowRect(window.Handle(), &outer);
  // The window must take over the suggested rectangle exactly, position included, and not centre
  // itself again.
  EXPECT_EQ(outer.left, suggested.left);
  EXPECT_EQ(outer.top, suggested.top);
  EXPECT_EQ(outer.right, suggested.right);
  EXPECT_EQ(outer.bottom, suggested.bottom);
  HWND tab = Get(ControlId::Tabs);
  for (const ExpectedControl& expected : kExpected) {
    SCOPED_TRACE(expected.name);
    HWND control = Get(expected.name);
    HWND reference = expected.parent[0] ? window.Control(expected.parent) : tab;
    const RECT rect = test::RectIn(control, reference);
    // Position and size are each scaled on their own. A layout that scaled both edges and took the
    // difference could be a pixel off through rounding.
    EXPECT_EQ(rect.left, ScaleForDpi(expected.x, 120));
    EXPECT_EQ(rect.top, ScaleForDpi(expected.y, 120));
    EXPECT_EQ(rect.right - rect.left, ScaleForDpi(expected.width, 120));
    if (expected.height >= 0) {
      EXPECT_EQ(rect.bottom - rect.top, ScaleForDpi(expected.height, 120));
    }
  }
  // The controls' font grew with the scale.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(Get(ControlId::StartHourLabel), WM_GETFONT, 0, 0));
  LOGFONTW logFont{};
  ASSERT_TRUE(GetObjectW(font, sizeof logFont, &logFont));
  LOGFONTW designFont = {};
  NONCLIENTMETRICSW metrics{};
  // The call fails without the size of the structure, and the expected height would then be 0.
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  designFont = metrics.lfMessageFont;
  // Font heights are negative when they give the character height, so the absolute values are
  // compared. A message font of -12 should come out as -15 (12 * 120 / 96), with 1 pixel allowed
  // for rounding.
  EXPECT_NEAR(std::abs(logFont.lfHeight), std::abs(MulDiv(designFont.lfHeight, 120, 96)), 1);
}

}  // namespace
}  // namespace qom
