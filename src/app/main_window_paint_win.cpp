// What the main window paints itself: the vertical tabs and the colours of
// its labels and boxes.
#include "app/main_window_win.h"

#include "program/window_design.h"

namespace qom {

void MainWindow::OnDrawTab(const DRAWITEMSTRUCT& item) {
  wchar_t text[16] = {};
  TCITEMW tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = text;
  tab.cchTextMax = 16;
  SendMessageW(item.hwndItem, TCM_GETITEMW, item.itemID, reinterpret_cast<LPARAM>(&tab));
  HDC dc = item.hDC;
  FillRect(dc, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, _controls.TabFont());
  // Chinese reads well top to bottom: one character under the other.
  const int count = lstrlenW(text);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int lineHeight = metrics.tmHeight;
  const RECT& r = item.rcItem;
  int y = r.top + ((r.bottom - r.top) - lineHeight * count) / 2;
  for (int i = 0; i < count; ++i, y += lineHeight) {
    RECT cell{r.left, y, r.right, y + lineHeight};
    DrawTextW(dc, &text[i], 1, &cell, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
}

LRESULT MainWindow::OnControlColor(HDC dc, HWND control) {
  if (control == Control(ControlId::LogBox)) {
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    return reinterpret_cast<LRESULT>(_whiteBrush.Get());
  }
  // Labels and boxes look transparent: those inside a group box take the
  // group's face colour, the others the colour of the tab's page.
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const ControlSpec* spec = FindControlSpec(static_cast<ControlId>(GetDlgCtrlID(control)));
  if (spec && spec->parent[0] != '\0') {
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  if (!_pageBrush.Get()) UpdatePageBrush();
  SetBkColor(dc, _pageColour);
  return reinterpret_cast<LRESULT>(_pageBrush.Get());
}

void MainWindow::UpdatePageBrush() {
  // The page colour is whatever the tab control paints its body with
  // (themes differ): it paints itself into a bitmap once and one pixel of
  // the body, far from the tabs, tells.
  HWND tab = _controls.Tabs();
  _pageColour = GetSysColor(COLOR_BTNFACE);
  RECT client{};
  if (tab && GetClientRect(tab, &client) && client.right > 20 && client.bottom > 20) {
    const WindowDc screen(tab);
    const MemoryDc memory(CreateCompatibleDC(screen.Get()));
    const GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), client.right, client.bottom));
    if (memory && bitmap) {
      HGDIOBJ old = SelectObject(memory.Get(), bitmap.Get());
      FillRect(memory.Get(), &client, GetSysColorBrush(COLOR_BTNFACE));
      SendMessageW(tab, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.Get()), PRF_CLIENT | PRF_ERASEBKGND);
      const COLORREF body = GetPixel(memory.Get(), client.right - 12, client.bottom - 12);
      if (body != CLR_INVALID) _pageColour = body;
      SelectObject(memory.Get(), old);  // the bitmap is deleted only once it is out of the context
    }
  }
  _pageBrush.Reset(CreateSolidBrush(_pageColour));
}

}  // namespace qom
