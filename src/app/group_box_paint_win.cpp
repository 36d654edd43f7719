#include "app/group_box_paint_win.h"

namespace qom {
namespace {

// The visible controls over the group box keep their pixels, frames too:
// the group lies above them in the order of the window's children.
void ExcludeControlsOver(HWND group, HDC dc) {
  RECT own{};
  GetWindowRect(group, &own);
  for (HWND sibling = GetWindow(GetParent(group), GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == group || !IsWindowVisible(sibling)) continue;
    RECT rect{}, common{};
    GetWindowRect(sibling, &rect);
    if (!IntersectRect(&common, &rect, &own) || EqualRect(&common, &own)) continue;  // the tab control holds it all
    MapWindowPoints(HWND_DESKTOP, group, reinterpret_cast<POINT*>(&common), 2);
    ExcludeClipRect(dc, common.left, common.top, common.right, common.bottom);
  }
}

}  // namespace

// A group box draws only its frame and title: inside it stayed whatever was
// there before (the page's colour, controls of the page shown before). It
// paints its inside itself, in the face colour its controls take, and the
// band of its title in the page's, around the controls over it.
LRESULT CALLBACK GroupBoxProc(HWND group, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) noexcept {
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return DefSubclassProc(group, message, wParam, lParam);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(group, &paint);
  if (!dc) return 0;
  ExcludeControlsOver(group, dc);
  RECT client{};
  GetClientRect(group, &client);
  TEXTMETRICW metrics{};
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(group, WM_GETFONT, 0, 0)));
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, oldFont);
  RECT band = client;
  band.bottom = client.top + metrics.tmHeight / 2;
  RECT inside = client;
  inside.top = band.bottom;
  const auto page = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(group), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(group)));
  FillRect(dc, &band, page ? page : GetSysColorBrush(COLOR_BTNFACE));
  FillRect(dc, &inside, GetSysColorBrush(COLOR_BTNFACE));
  SendMessageW(group, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  EndPaint(group, &paint);
  return 0;
}

}  // namespace qom
