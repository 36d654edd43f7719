#include "app/control_subclasses_win.h"

#include "program/main_window_events.h"

namespace qom {

// Typed characters other than digits and '-' are dropped; control
// characters (backspace, Ctrl+V and the like) pass, so pasting is not filtered.
LRESULT CALLBACK DigitsAndMinusProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR) noexcept {
  if (message == WM_CHAR) {
    const wchar_t c = static_cast<wchar_t>(wParam);
    if (c >= 0x20 && !(c >= L'0' && c <= L'9') && c != L'-') return 0;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

// A multiline edit asks for every key, Tab included, so the focus could
// never leave the log box by the keyboard; it keeps only what it needs.
LRESULT CALLBACK LogBoxProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) noexcept {
  if (message == WM_GETDLGCODE) {
    return DefSubclassProc(edit, message, wParam, lParam) & ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

// A right-button press on a row selects that row first and then shows the
// menu for it; a press below the rows shows nothing and clears nothing. The
// press is not handed on to the list: after a menu, Wine's list kept the
// mouse captured for a release that the menu had taken.
LRESULT CALLBACK TaskListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data) noexcept {
  if (message == WM_RBUTTONDOWN) {
    LVHITTESTINFO hit{};
    hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const int row = ListView_SubItemHitTest(list, &hit);
    if (row < 0) return 0;
    SetFocus(list);
    // The list reports both changes, so the table follows as after a click.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    auto* events = reinterpret_cast<MainWindowEvents*>(data);
    try {
      if (events) events->OnTaskMenuRequested();
    } catch (...) {
      // Nothing may unwind into the system; the request is dropped.
    }
    return 0;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace qom
