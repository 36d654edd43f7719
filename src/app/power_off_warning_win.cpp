/*
 * Builds and drives the small notice shown ahead of a timed power-off. The countdown calls Show
 * again for each new text: the first call creates the window and its controls, later ones just
 * change the label. Clicks travel back as WM_COMMAND through HandleMessage to OnButton, which runs
 * one of the stored handlers. The window handle decides which path Show takes, so Close and
 * WM_NCDESTROY both reset it together with the label and the text.
 */
#include "app/power_off_warning_win.h"

#include <utility>

#include "common/gbk_literals.h"
#include "common/gbk_win.h"

namespace qom {
namespace {

const wchar_t kWarningClass[] = L"QomPowerOffWarning";
constexpr int kShutDownNowButton = 1;
constexpr int kCancelButton = 2;

}  // namespace

void PowerOffWarningWindow::SetHandlers(std::function<void()> shutDownNow, std::function<void()> cancel) {
  _shutDownNow = std::move(shutDownNow);
  _cancel = std::move(cancel);
}

void PowerOffWarningWindow::Show(HINSTANCE instance, HWND owner, const std::string& text) {
  // Equal text alone is not enough to return: with no window the call goes on, so a closed notice
  // or a failed creation can be shown again with the same words.
  if (_window && text == _text) return;
  _text = text;
  if (_window) {
    SetWindowTextW(_label, WidenGbk(text).c_str());
    return;
  }
  WNDCLASSEXW windowClass{};
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = kWarningClass;
  if (!RegisterWindowClass(windowClass)) return;

  // No close box: the countdown ends by one of its buttons or by itself.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_BORDER;
  // 320 by 100 is the client area the controls are laid out in. AdjustWindowRectEx grows it
  // outwards by caption and border, which makes left and top negative, so the size has to be taken
  // as a difference.
  RECT frame{0, 0, 320, 100};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Sits 16 pixels in from the bottom right corner of the work area, clear of the taskbar: with
  // work.right 1920 and a width of 326, x is 1578.
  if (!CreateWindowFor(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kWarningClass, WidenGbk("定时关机").c_str(), style,
                       work.right - width - 16, work.bottom - height - 16, width, height, owner, instance)) {
    return;
  }
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  _label = CreateWindowExW(0, L"STATIC", WidenGbk(text).c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 10,
                           14, 300, 24, _window, nullptr, instance, nullptr);
  // For a child window the menu argument carries the control id, which comes back in the low word
  // of WM_COMMAND's wParam.
  HWND now = CreateWindowExW(0, L"BUTTON", WidenGbk("立即关机").c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 40, 56, 100,
                             30, _window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kShutDownNowButton)), instance,
                             nullptr);
  HWND cancel = CreateWindowExW(0, L"BUTTON", WidenGbk("取消本次关机").c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 180, 56, 100, 30, _window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelButton)), instance, nullptr);
  for (HWND control : {_label, now, cancel}) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ShowWindow(_window, SW_SHOWNOACTIVATE);
}

void PowerOffWarningWindow::Close() {
  if (_window) DestroyWindow(_window);
  _window = nullptr;
  _label = nullptr;
  _text.clear();
}

LRESULT PowerOffWarningWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        try {
          OnButton(LOWORD(wParam));
        } catch (...) {
          // Nothing may unwind into the system; the click is dropped.
        }
      }
      return 0;
    case WM_CLOSE:
      return 0;  // Alt+F4 does not hide a power-off
    case WM_NCDESTROY: {
      // Also when the owner goes first: the window is forgotten, once the
      // system has done with its handle.
      const LRESULT result = DefWindowProcW(_window, message, wParam, lParam);
      _window = nullptr;
      _label = nullptr;
      _text.clear();
      return result;
    }
    default:
      return DefWindowProcW(_window, message, wParam, lParam);
  }
}

void PowerOffWarningWindow::OnButton(int id) {
  if (id != kShutDownNowButton && id != kCancelButton) return;
  // A handler that was never set is an empty std::function, and calling that would throw, hence
  // the test before the call.
  const std::function<void()>& handler = id == kShutDownNowButton ? _shutDownNow : _cancel;
  if (handler) handler();
}

}  // namespace qom
