#include "app/tray_icon_win.h"

namespace qom {

bool ShellTrayIcon::Add(HWND window, UINT callbackMessage, HICON icon, const std::wstring& tip) {
  // After the taskbar came back the old icon is gone; a stale one of this
  // window is removed first, so the add cannot fail as a duplicate.
  Remove();
  _data = {};
  _data.cbSize = sizeof _data;
  _data.hWnd = window;
  _data.uID = 1;
  _data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  _data.uCallbackMessage = callbackMessage;
  _data.hIcon = icon;
  CopyTip(tip);
  if (!Shell_NotifyIconW(NIM_ADD, &_data)) return false;
  _added = true;
  _data.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &_data);
  return true;
}

void ShellTrayIcon::SetTip(const std::wstring& tip) {
  CopyTip(tip);
  if (!_added) return;
  _data.uFlags = NIF_TIP | NIF_SHOWTIP;
  Shell_NotifyIconW(NIM_MODIFY, &_data);
}

void ShellTrayIcon::Remove() {
  if (!_added) return;
  _added = false;
  Shell_NotifyIconW(NIM_DELETE, &_data);
}

// The tip holds 127 characters and its end.
void ShellTrayIcon::CopyTip(const std::wstring& tip) {
  const size_t room = sizeof _data.szTip / sizeof _data.szTip[0] - 1;
  const size_t length = tip.size() < room ? tip.size() : room;
  tip.copy(_data.szTip, length);
  _data.szTip[length] = L'\0';
}

}  // namespace qom
