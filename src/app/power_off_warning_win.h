// The small topmost window that counts down to the timed power-off, owned
// by the main window, with a button to power off now and one to cancel.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace qom {

class PowerOffWarningWindow {
 public:
  PowerOffWarningWindow() = default;
  PowerOffWarningWindow(const PowerOffWarningWindow&) = delete;
  PowerOffWarningWindow& operator=(const PowerOffWarningWindow&) = delete;
  ~PowerOffWarningWindow() { Close(); }

  // Each runs on the UI thread after the window has closed itself.
  void SetHandlers(std::function<void()> shutDownNow, std::function<void()> cancel);

  // Shows the window with the text (GBK), or puts the text into the one
  // that shows already. Without activating it: a user typing elsewhere
  // keeps the focus.
  void Show(HINSTANCE instance, HWND owner, const std::string& text);
  void Close();
  HWND Handle() const { return _window; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  void OnButton(int id);

  HWND _window = nullptr;
  HWND _label = nullptr;
  std::string _text;
  std::function<void()> _shutDownNow;
  std::function<void()> _cancel;
};

}  // namespace qom
