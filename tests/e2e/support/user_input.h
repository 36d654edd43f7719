// The user's mouse and keyboard: real input through SendInput, which the
// window system delivers to whatever window is under the pointer or has
// the focus, as it does for a person at the desk.
#pragma once

#include <windows.h>

#include <string>

namespace qom::e2e {

POINT CentreOf(const RECT& rect);
POINT CentreOf(HWND window);

void MoveMouse(POINT at);
void LeftClick(POINT at);
void RightClick(POINT at);
void DoubleClick(POINT at);

// One key pressed and released, optionally while a modifier key is held.
void PressKey(WORD virtualKey);
void PressKeyWith(WORD modifier, WORD virtualKey);
void PressKeyTimes(WORD virtualKey, int times);
// Types the text character by character.
void TypeText(const std::wstring& text);

}  // namespace qom::e2e
