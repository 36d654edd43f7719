// The small topmost window that counts down to the timed power-off, owned
// by the main window, with a button to power off now and one to cancel. It
// shows what the countdown tells it and reports its buttons.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "app/base_window_win.h"
#include "program/power_off_countdown.h"

namespace qom {

class PowerOffWarningWindow : public BaseWindow<PowerOffWarningWindow>, public PowerOffWarningView {
 public:
  PowerOffWarningWindow() = default;
  PowerOffWarningWindow(const PowerOffWarningWindow&) = delete;
  PowerOffWarningWindow& operator=(const PowerOffWarningWindow&) = delete;
  ~PowerOffWarningWindow() override { Close(); }

  // Each runs on the UI thread when its button is clicked.
  void SetHandlers(std::function<void()> shutDownNow, std::function<void()> cancel);
  // Where ShowWarning puts the window: owned by owner.
  void SetOwner(HINSTANCE instance, HWND owner) {
    _instance = instance;
    _owner = owner;
  }
  void ShowWarning(const std::string& text) override { Show(_instance, _owner, text); }
  void CloseWarning() override { Close(); }

  // Shows the window with the text (GBK), or puts the text into the one
  // that shows already. Without activating it: a user typing elsewhere
  // keeps the focus.
  void Show(HINSTANCE instance, HWND owner, const std::string& text);
  void Close();

 private:
  friend class BaseWindow<PowerOffWarningWindow>;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnButton(int id);

  HINSTANCE _instance = nullptr;
  HWND _owner = nullptr;
  HWND _label = nullptr;
  std::string _text;
  std::function<void()> _shutDownNow;
  std::function<void()> _cancel;
};

}  // namespace qom
