// The painting of the main window's group boxes (a subclass procedure).
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace qom {

LRESULT CALLBACK GroupBoxProc(HWND group, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) noexcept;

}  // namespace qom
