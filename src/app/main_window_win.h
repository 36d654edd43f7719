// The one main window: builds its controls from the design table, decodes
// its messages and hands each handled event to MainWindowEventsWin, one
// named call per event.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>

#include <string>
#include <string_view>
#include <vector>

#include "app/base_window_win.h"
#include "app/control_host_win.h"
#include "app/main_window_events_win.h"
#include "app/tray_icon_win.h"
#include "common/gbk_win.h"
#include "common/unique_handle_win.h"
#include "program/activity_log.h"
#include "program/keyboard_commands.h"
#include "program/log_box_feed.h"
#include "program/tray_presence.h"
#include "program/window_design.h"

namespace qom {

// Work handed to the UI thread by MainWindow::PostToUiThread; its lParam owns it.
inline constexpr UINT kRunOnUiThreadMessage = WM_APP + 1;
inline constexpr UINT kTrayIconMessage = WM_APP + 2;   // the notification-area icon's events
inline constexpr UINT kKeyCommandMessage = WM_APP + 3;  // a key's command, run by the window procedure
extern const wchar_t kMainWindowClass[];

class MainWindow : public BaseWindow<MainWindow> {
 public:
  MainWindow() = default;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window centred on the screen with every control, shows it
  // and runs the created event.
  bool Create(HINSTANCE instance, MainWindowEventsWin& events, int show);

  HWND Control(ControlId id) const { return _controls.Control(id); }
  // By design name, where the name is data (the check-box settings file);
  // nullptr for an unknown name.
  HWND Control(std::string_view name) const { return _controls.Control(name); }
  // Check boxes of the window, in control order, with their names.
  std::vector<std::pair<std::string, HWND>> CheckBoxes() const { return _controls.CheckBoxes(); }

  int CurrentTab() const { return _controls.CurrentTab(); }
  // Makes a tab current without the tab-changed event.
  void SetCurrentTab(int page) { _controls.SetCurrentTab(page); }

  HMENU TaskMenu() const { return _taskMenu.Get(); }
  // True once the shutdown sequence has run: the window is going away.
  bool Closing() const { return _destroyed; }
  // Translates keys for the window (Esc closes, Tab moves the focus); true
  // when the message was used.
  bool PreTranslate(MSG& message);

  // The notification-area icon, added with the window; without one (or
  // when the shell refuses it) minimising leaves the window on the taskbar.
  void AttachTray(TrayIcon* tray) { _tray = tray; }
  bool TrayIconShown() const { return _trayPresence.IconShown(); }
  // GBK; the window title until the program sets it.
  void SetTrayTip(const std::string& tip);
  HMENU TrayMenu() const { return _trayMenu.Get(); }
  // Shows the window hidden in the tray, restored and in front.
  void RestoreFromTray();
  // Closes as the close button does: the program may ask first.
  void RequestClose() const;
  // Gives the focus to a control that shows.
  void FocusControl(ControlId id) const;

  // Called by the activity log when a line is waiting (any thread).
  void WakeForLog();
  void AttachLog(ActivityLog* log) { _log = log; }
  // The DPI the window is laid out for.
  int Dpi() const { return _controls.Dpi(); }
  // Runs work on the UI thread once it has finished what it is doing; from
  // any thread. False, and work is not run, when it could not be posted (no
  // window, a full queue). Work still waiting when the window goes is dropped.
  bool PostToUiThread(std::function<void()> work) const;

 private:
  friend class BaseWindow<MainWindow>;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void OnDpiChanged(int dpi, const RECT& suggested);
  void CreateTaskMenu();
  void CreateTrayMenu();
  void AddTrayIcon();
  void OnTaskbarCreated();
  void OnTrayIconEvent(WPARAM wParam, LPARAM lParam);
  void ShowTrayMenu(POINT at);
  void OnCloseRequest();
  void OnActivate(WPARAM wParam);
  KeyPlace PlaceOf(HWND target) const;
  void RunKeyCommand(KeyCommand command, HWND target);
  void SelectPageAsUser(int page);
  void FocusPageIfHidden(int page);
  void OnCommand(int id, int code, HWND control);
  LRESULT OnNotify(const NMHDR& header);
  void OnDrawTab(const DRAWITEMSTRUCT& item);
  LRESULT OnControlColor(HDC dc, HWND control);
  void UpdatePageBrush();
  void DrainLog();
  void DrainLogChunk();
  void DropWorkForUiThread();
  void RunShutdownOnce();

  HINSTANCE _instance = nullptr;
  MainWindowEventsWin* _events = nullptr;
  ControlHost _controls;
  Menu _taskMenu;
  Menu _trayMenu;
  TrayIcon* _tray = nullptr;
  TrayPresence _trayPresence;
  std::wstring _trayTip;
  UINT _taskbarCreated = 0;
  HICON _smallIcon = nullptr;
  bool _askingToClose = false;
  HWND _focusBeforeDeactivate = nullptr;
  WPARAM _swallowKeyUp = 0;
  GdiObject<HBRUSH> _whiteBrush;
  GdiObject<HBRUSH> _pageBrush;
  COLORREF _pageColour = 0;
  bool _destroyed = false;
  ActivityLog* _log = nullptr;
  // A huge append reaches the box in chunks, so the lines after it show at once.
  LogBoxFeed _logFeed{2000, [](std::string_view gbk) { return WidenGbk(gbk).size(); }};
  void PutInLogBox(const std::vector<LogBoxStep>& steps);
};

}  // namespace qom
