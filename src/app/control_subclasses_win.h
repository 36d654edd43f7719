// The subclass procedures of the main window's edit boxes and task list:
// what they take from the keyboard and the mouse.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace qom {

LRESULT CALLBACK DigitsAndMinusProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR) noexcept;
LRESULT CALLBACK LogBoxProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) noexcept;
// data: the window's MainWindowEvents, told of the menu request.
LRESULT CALLBACK TaskListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data) noexcept;

}  // namespace qom
