// The main window's menus and its notification-area icon.
#include "app/main_window_win.h"

#include "common/gbk_win.h"
#include "program/window_design.h"

namespace qom {

void MainWindow::CreateTaskMenu() {
  _taskMenu.Reset(CreatePopupMenu());
  for (const MenuItemSpec& item : TaskMenuItems()) {
    if (item.id == 0) {
      AppendMenuW(_taskMenu.Get(), MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(_taskMenu.Get(), MF_STRING, static_cast<UINT_PTR>(item.id), WidenGbk(item.text).c_str());
    }
  }
}

void MainWindow::CreateTrayMenu() {
  _trayMenu.Reset(CreatePopupMenu());
  for (const MenuItemSpec& item : TrayMenuItems()) {
    if (item.id == 0) {
      AppendMenuW(_trayMenu.Get(), MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(_trayMenu.Get(), MF_STRING, static_cast<UINT_PTR>(item.id), WidenGbk(item.text).c_str());
    }
  }
  SetMenuDefaultItem(_trayMenu.Get(), kTrayMenuShowWindow, FALSE);
}

void MainWindow::AddTrayIcon() {
  _trayPresence.IconAdded(_tray && _tray->Add(_window, kTrayIconMessage, _smallIcon, _trayTip));
}

// Explorer started anew (after a crash, or late at logon): the icon is
// added again, and a window hidden in the tray shows if that fails.
void MainWindow::OnTaskbarCreated() {
  _trayPresence.TaskbarRecreated();
  AddTrayIcon();
  if (_trayPresence.MustShowWindow(!IsWindowVisible(_window))) RestoreFromTray();
}

void MainWindow::SetTrayTip(const std::string& tip) {
  _trayTip = WidenGbk(tip);
  if (_tray && _trayPresence.IconShown()) _tray->SetTip(_trayTip);
}

// Version 4 events: the event in the low word of lParam, the point in wParam.
// A click (and Enter or Space on the icon) brings the window back; the
// right button (or the Menu key) opens the menu.
void MainWindow::OnTrayIconEvent(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(lParam)) {
    case NIN_SELECT:
    case NIN_KEYSELECT:
    case WM_LBUTTONUP:
      RestoreFromTray();
      break;
    case WM_CONTEXTMENU:
      ShowTrayMenu({static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam))});
      break;
    default:
      break;
  }
}

void MainWindow::ShowTrayMenu(POINT at) {
  // Without the foreground the menu would not close on a click elsewhere.
  SetForegroundWindow(_window);
  const int chosen = static_cast<int>(TrackPopupMenu(_trayMenu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN,
                                                     at.x, at.y, 0, _window, nullptr));
  PostMessageW(_window, WM_NULL, 0, 0);
  if (chosen != 0) _events->OnTrayMenuCommand(chosen);
}

void MainWindow::RestoreFromTray() {
  if (!_window || _destroyed) return;
  ShowWindow(_window, IsIconic(_window) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(_window);
}

}  // namespace qom
