// The one window procedure of the program's own top-level windows (the main
// window, the power-off warning). A window class T derives from
// BaseWindow<T>, befriends it and has a member
//   LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
// which handles what it handles and passes the rest to
// DefWindowProcW(_window, ...) itself.
#pragma once

#include <windows.h>

namespace qom {

template <typename T>
class BaseWindow {
 public:
  HWND Handle() const { return _window; }

 protected:
  BaseWindow() = default;
  ~BaseWindow() = default;
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

  // Registers the class with this procedure; true when it is there, also
  // when it was registered before. cbSize and lpfnWndProc are set here.
  static bool RegisterWindowClass(WNDCLASSEXW windowClass) {
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &BaseWindow::WindowProc;
    return RegisterClassExW(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }

  // Creates a window of a registered class for this object, which gets its
  // messages from WM_NCCREATE on (the handle is set then); the handle, or
  // nullptr when none was made.
  HWND CreateWindowFor(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                       int width, int height, HWND owner, HINSTANCE instance) {
    _window = CreateWindowExW(exStyle, className, title, style, x, y, width, height, owner, nullptr, instance,
                              static_cast<T*>(this));
    return _window;
  }

  // The window's handle, from WM_NCCREATE on. What it holds once the window
  // is gone is the derived class's choice.
  HWND _window = nullptr;

 private:
  // The object is found by the window's user data; messages before
  // WM_NCCREATE and after WM_NCDESTROY (the data cleared) go to
  // DefWindowProcW.
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    T* self = nullptr;
    if (message == WM_NCCREATE) {
      self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      self->_window = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
      self = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    try {
      result = self->HandleMessage(message, wParam, lParam);
    } catch (...) {
      // Nothing may unwind into the system; the event is dropped.
      result = DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return result;
  }
};

}  // namespace qom
