// The notification-area icon in the real window: added with the window,
// hiding the minimised window while it shows, bringing it back on a click,
// its menu, and what happens when the shell refuses it or starts anew.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "program/ui_names.h"
#include "support/app_window_fixture.h"

namespace qom {
namespace {

using fakes::Call;
using test::Task;

// Records what the window asks of the shell; refuses the icon on request.
class FakeTrayIcon : public TrayIcon {
 public:
  bool Add(HWND window, UINT callbackMessage, HICON icon, const std::wstring& tip) override {
    ++adds;
    owner = window;
    message = callbackMessage;
    this->tip = tip;
    shown = accept;
    return accept;
  }
  void SetTip(const std::wstring& text) override { tip = text; }
  void Remove() override {
    ++removes;
    shown = false;
  }

  bool accept = true;
  bool shown = false;
  int adds = 0, removes = 0;
  HWND owner = nullptr;
  UINT message = 0;
  std::wstring tip;
};

class TrayIconTest : public test::AppWindowTest {
 protected:
  HWND Main() { return app->Window().Handle(); }
  void Minimise() {
    ShowWindow(Main(), SW_MINIMIZE);
    Pump();
  }
  void TrayEvent(WORD event) {
    SendMessageW(Main(), kTrayIconMessage, MAKEWPARAM(300, 300), MAKELPARAM(event, 1));
    Pump();
  }
  FakeTrayIcon fakeTray;
};

TEST_F(TrayIconTest, TheIconComesWithTheWindowAndGoesWithIt) {
  trayIcon = &fakeTray;
  Open();
  EXPECT_EQ(fakeTray.adds, 1);
  EXPECT_EQ(fakeTray.owner, Main());
  EXPECT_EQ(fakeTray.message, kTrayIconMessage);
  EXPECT_EQ(NarrowToGbk(fakeTray.tip), "下次广播：无") << "the tooltip says the next bell";
  Close();
  EXPECT_FALSE(fakeTray.shown);
}

// The tooltip follows the next bell as the Home tab's line does: a task
// unticked in the list leaves no bell.
TEST_F(TrayIconTest, TheTooltipFollowsTheNextBell) {
  SeedTasks({Task("1", "23:58", "23:59", "0", LibraryFile("20180509080000上课铃.mp3"), "100", 1)});
  trayIcon = &fakeTray;
  Open();
  EXPECT_EQ(NarrowToGbk(fakeTray.tip), app->NextBellLineText());
  EXPECT_EQ(NarrowToGbk(fakeTray.tip), "下次广播：周三 23:58 任务ID：1 上课铃.mp3") << "the music's name as chosen";
  HWND list = Control(ControlId::TaskList);
  SetFocus(list);
  ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageW(list, WM_KEYUP, VK_SPACE, 0);
  Pump();
  EXPECT_EQ(NarrowToGbk(fakeTray.tip), "下次广播：无");
}

TEST_F(TrayIconTest, MinimisedTheWindowWaitsInTheTrayAndEachClickBringsItBack) {
  trayIcon = &fakeTray;
  Open();
  for (const WORD event : {static_cast<WORD>(NIN_SELECT), static_cast<WORD>(NIN_KEYSELECT),
                           static_cast<WORD>(WM_LBUTTONUP)}) {
    SCOPED_TRACE(event);
    Minimise();
    EXPECT_FALSE(IsWindowVisible(Main())) << "not hidden in the tray";
    TrayEvent(WM_MOUSEMOVE);
    EXPECT_FALSE(IsWindowVisible(Main())) << "a pointer passing over the icon is no click";
    TrayEvent(event);
    EXPECT_TRUE(IsWindowVisible(Main()));
    EXPECT_FALSE(IsIconic(Main()));
  }
}

TEST_F(TrayIconTest, WhereTheShellRefusesTheIconMinimisingLeavesTheWindowOnTheTaskbar) {
  fakeTray.accept = false;
  trayIcon = &fakeTray;
  Open();
  Minimise();
  EXPECT_TRUE(IsIconic(Main()));
  EXPECT_TRUE(IsWindowVisible(Main())) << "neither a window nor an icon is left";
}

TEST_F(TrayIconTest, WhenTheTaskbarComesBackTheIconIsAddedAgainOrTheWindowShows) {
  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  for (const bool readded : {true, false}) {
    SCOPED_TRACE(readded);
    FakeTrayIcon tray;
    trayIcon = &tray;
    Open();
    Minimise();
    ASSERT_FALSE(IsWindowVisible(Main()));
    tray.accept = readded;
    SendMessageW(Main(), taskbarCreated, 0, 0);
    Pump();
    EXPECT_EQ(tray.adds, 2);
    EXPECT_EQ(IsWindowVisible(Main()) != FALSE, !readded);
    Close();
  }
}

TEST_F(TrayIconTest, TheMenuShowsTheWindowAndStopsWhatPlays) {
  trayIcon = &fakeTray;
  Open();
  Minimise();
  auto seen = WithModals({test::ChooseMenuItem(kTrayMenuShowWindow)}, [&] { TrayEvent(WM_CONTEXTMENU); });
  EXPECT_EQ(test::Describe(seen), std::vector<std::string>{"menu: 显示主窗口|停止当前播放||退出"});
  EXPECT_TRUE(IsWindowVisible(Main()));

  services.player.PlayMusic(-1, paths.soundLibrary + "\\bell.mp3");
  services.calls.Clear();
  seen = WithModals({test::ChooseMenuItem(kTrayMenuStopPlayback)}, [&] { TrayEvent(WM_CONTEXTMENU); });
  EXPECT_EQ(test::Describe(seen).size(), 1u);
  EXPECT_EQ(services.calls.Entries(),
            (std::vector<std::string>{fakes::EndMusicCall(),
                                      fakes::VolumeCall(static_cast<uint32_t>(GetCurrentProcessId()), 1.0f)}));
  EXPECT_TRUE(IsWindow(Main()));
}

// The shell's own icon. Wine's taskbar draws the icons in its window from
// the right; the test passes the pointer over each place of the row at
// once, and the program's icon, in the event it sends to the window, says
// where the pointer met it (the point on the screen, with the events of
// version 4). There the test clicks it as a user does.
class ShellTrayIconTest : public TrayIconTest {
 protected:
  void SetUp() override {
    TrayIconTest::SetUp();
    SeedTasks({Task("1", "8:0", "8:5", "0", "", "100", 1)});
    Open();
    ASSERT_TRUE(SetWindowSubclass(Main(), &ShellTrayIconTest::Listen, 7, reinterpret_cast<DWORD_PTR>(this)));
  }
  void TearDown() override {
    if (app && IsWindow(Main())) RemoveWindowSubclass(Main(), &ShellTrayIconTest::Listen, 7);
    TrayIconTest::TearDown();
  }

  static LRESULT CALLBACK Listen(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) noexcept {
    if (message == kTrayIconMessage) {
      auto* test = reinterpret_cast<ShellTrayIconTest*>(data);
      test->heard.push_back(LOWORD(lParam));
      test->heardAt.push_back(POINT{static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam))});
    }
    return DefSubclassProc(window, message, wParam, lParam);
  }

  // The point of the program's icon in the taskbar's window, or -1, -1.
  POINT FindIcon() {
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    RECT client{};
    if (!taskbar || !GetClientRect(taskbar, &client)) return {-1, -1};
    const int width = GetSystemMetrics(SM_CXSMICON) + 4;
    heard.clear();
    heardAt.clear();
    for (int place = 0; place < 32; ++place) {
      const POINT at{client.right - width * place - width / 2, client.bottom / 2};
      PostMessageW(taskbar, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    }
    if (!test::PumpUntil([&] { return !heardAt.empty(); }, 10000)) return {-1, -1};
    POINT at = heardAt.front();
    ScreenToClient(taskbar, &at);
    return at;
  }
  void ClickIcon(UINT up) {
    const POINT at = FindIcon();
    ASSERT_GE(at.x, 0) << "the program's icon is not in the taskbar";
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    PostMessageW(taskbar, up - 1, 0, MAKELPARAM(at.x, at.y));
    PostMessageW(taskbar, up, 0, MAKELPARAM(at.x, at.y));
  }

  std::vector<WORD> heard;
  std::vector<POINT> heardAt;  // on the screen
};

TEST_F(ShellTrayIconTest, TheShellShowsTheIconAndItsClickBringsTheWindowBack) {
  EXPECT_TRUE(app->Window().TrayIconShown());
  ASSERT_GE(FindIcon().x, 0) << "the program's icon is not in the taskbar";
  Minimise();
  ASSERT_FALSE(IsWindowVisible(Main()));
  ClickIcon(WM_LBUTTONUP);
  EXPECT_TRUE(test::PumpUntil([&] { return IsWindowVisible(Main()) != FALSE; }, 5000));
  EXPECT_FALSE(IsIconic(Main()));
}

TEST_F(ShellTrayIconTest, ExitInTheIconsMenuAsksBeforeTheProgramEnds) {
  std::vector<test::SeenModal> seen = WithModals({test::ChooseMenuItem(kTrayMenuExit), test::PressButton(IDNO)}, [&] {
    ClickIcon(WM_RBUTTONUP);
    test::PumpUntil([&] { return std::find(heard.begin(), heard.end(), WM_CONTEXTMENU) != heard.end(); }, 5000);
  });
  EXPECT_EQ(test::Describe(seen),
            (std::vector<std::string>{"menu: 显示主窗口|停止当前播放||退出",
                                      "box: 注意： / 退出后将不再定时广播，确定退出吗？ / Yes No / exclamation"}));
  EXPECT_TRUE(IsWindow(Main()));
}

}  // namespace
}  // namespace qom
