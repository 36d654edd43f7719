// The program's icon in the notification area, behind an interface so that
// a test can stand in for a shell that refuses it.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace qom {

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Adds the icon; the shell reports clicks on it to window as
  // callbackMessage. False when the shell refused it.
  virtual bool Add(HWND window, UINT callbackMessage, HICON icon, const std::wstring& tip) = 0;
  virtual void SetTip(const std::wstring& tip) = 0;
  virtual void Remove() = 0;
};

// Shell_NotifyIcon with the events of version 4: the event in the low word
// of lParam, the point on the screen in wParam.
class ShellTrayIcon : public TrayIcon {
 public:
  ~ShellTrayIcon() override { Remove(); }
  bool Add(HWND window, UINT callbackMessage, HICON icon, const std::wstring& tip) override;
  void SetTip(const std::wstring& tip) override;
  void Remove() override;

 private:
  void CopyTip(const std::wstring& tip);

  NOTIFYICONDATAW _data{};
  bool _added = false;
};

}  // namespace qom
