/*
 * Turns clicks, key presses and text into INPUT records and hands them to SendInput through Send,
 * which pauses after each batch so the target can react. Single and double clicks alike first pass
 * WaitOutDoubleClick, whose remembered time and place keep separate clicks from merging.
 */
#include "support/user_input.h"

#include <cstdlib>
#include <vector>

namespace qom::e2e {
namespace {

// Time for the target to handle one piece of input before the next.
constexpr DWORD kSettleMs = 60;

void Send(std::vector<INPUT> inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  Sleep(kSettleMs);
}

INPUT MouseInput(POINT at, DWORD flags) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute coordinates run from 0 to 65535 across the primary screen: at a width of 1920, pixel
  // 0 gives 0, 960 gives 32785 and 1919 gives 65535.
  input.mi.dx = MulDiv(at.x, 65535, width - 1);
  input.mi.dy = MulDiv(at.y, 65535, height - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return input;
}

INPUT KeyInput(WORD virtualKey, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// Two clicks close in time and place make a double click: a click meant
// on its own waits until the one before it can no longer pair with it.
void WaitOutDoubleClick(POINT at) {
  static DWORD lastTime = 0;
  static POINT lastPlace{-1000, -1000};
  const bool samePlace = std::abs(at.x - lastPlace.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                    std::abs(at.y - lastPlace.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
  const DWORD pause = GetDoubleClickTime() + 100;
  // Unsigned subtraction stays right when the tick count wraps. With a double-click time of 500
  // the pause is 600, so a click 200 ms after the last one waits 400 ms.
  const DWORD since = GetTickCount() - lastTime;
  if (samePlace && since < pause) Sleep(pause - since);
  lastTime = GetTickCount();
  lastPlace = at;
}

void Click(POINT at, DWORD down, DWORD up) {
  WaitOutDoubleClick(at);
  // The pointer arrives in a batch of its own, so the target has the settle time before the button
  // goes down.
  Send({MouseInput(at, 0)});
  Send({MouseInput(at, down), MouseInput(at, up)});
}

}  // namespace

POINT CentreOf(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

POINT CentreOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return CentreOf(rect);
}

void MoveMouse(POINT at) { Send({MouseInput(at, 0)}); }

void LeftClick(POINT at) { Click(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }

void RightClick(POINT at) { Click(at, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); }

void DoubleClick(POINT at) {
  WaitOutDoubleClick(at);
  Send({MouseInput(at, 0)});
  // One batch keeps the settle pause out of the pair, so the two clicks follow each other closely.
  Send({MouseInput(at, MOUSEEVENTF_LEFTDOWN), MouseInput(at, MOUSEEVENTF_LEFTUP),
        MouseInput(at, MOUSEEVENTF_LEFTDOWN), MouseInput(at, MOUSEEVENTF_LEFTUP)});
}

void PressKey(WORD virtualKey) { Send({KeyInput(virtualKey, false), KeyInput(virtualKey, true)}); }

void PressKeyWith(WORD modifier, WORD virtualKey) {
  Send({KeyInput(modifier, false), KeyInput(virtualKey, false), KeyInput(virtualKey, true),
        KeyInput(modifier, true)});
}

void PressKeyTimes(WORD virtualKey, int times) {
  for (int i = 0; i < times; ++i) PressKey(virtualKey);
}

void TypeText(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (wchar_t c : text) {
    INPUT key{};
    key.type = INPUT_KEYBOARD;
    // KEYEVENTF_UNICODE carries the UTF-16 unit in the scan field with no virtual key, so the text
    // does not depend on the keyboard layout.
    key.ki.wScan = c;
    key.ki.dwFlags = KEYEVENTF_UNICODE;
    inputs.push_back(key);
    key.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    inputs.push_back(key);
  }
  Send(std::move(inputs));
}

}  // namespace qom::e2e
