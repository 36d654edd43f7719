/*
 * Underlines chosen days in a month calendar by subclassing it. MarksProc lets the control paint,
 * then DrawMarks asks the callback for one bit mask per month and draws a red line in each marked
 * day's cell. The cells are found afresh at each such paint by hit-testing, so nothing has to be
 * kept in step with paging or resizing.
 */
#include "app/month_calendar_marks_win.h"

#include <commctrl.h>

#include <map>

#include "common/civil_date.h"

namespace qom {
namespace {

// Together with MarksProc this identifies the subclass; removal must name the same pair.
constexpr UINT_PTR kMarksSubclass = 0x51C4;

// The cells of the days shown, found by asking the control what lies
// under points a few pixels apart (the grid's geometry is the control's
// own, and differs between Windows and Wine).
std::map<int32_t, RECT> DayCells(HWND calendar) {
  std::map<int32_t, RECT> cells;
  RECT client{};
  GetClientRect(calendar, &client);
  // Cell edges are exact only to this step. A client area of 300 by 200 takes 100 x 67 = 6700
  // messages.
  constexpr int kStep = 3;
  for (int y = client.top; y < client.bottom; y += kStep) {
    for (int x = client.left; x < client.right; x += kStep) {
      MCHITTESTINFO hit{};
      hit.cbSize = sizeof(hit);
      hit.pt = {x, y};
      SendMessageW(calendar, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.uHit != MCHT_CALENDARDATE) continue;  // the month's own days only
      const int32_t day = DayNumber({hit.st.wYear, hit.st.wMonth, hit.st.wDay});
      auto [at, added] = cells.try_emplace(day, RECT{x, y, x + kStep, y + kStep});
      if (!added) {
        // The rectangle grows with each hit: points from x = 30 to 48 give left 30 and right 51.
        at->second.left = std::min<LONG>(at->second.left, x);
        at->second.top = std::min<LONG>(at->second.top, y);
        at->second.right = std::max<LONG>(at->second.right, x + kStep);
        at->second.bottom = std::max<LONG>(at->second.bottom, y + kStep);
      }
    }
  }
  return cells;
}

void DrawMarks(HWND calendar, const MonthMarks& marks) {
  SYSTEMTIME range[2] = {};
  const int count = static_cast<int>(SendMessageW(calendar, MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(range)));
  if (count <= 0 || count > 24) return;
  const std::vector<uint32_t> masks = marks(range[0].wYear, range[0].wMonth, count);
  bool any = false;
  for (uint32_t mask : masks) any = any || mask != 0;
  // Saves the costly scan when no day is marked.
  if (!any) return;
  const std::map<int32_t, RECT> cells = DayCells(calendar);
  HDC dc = GetDC(calendar);
  HBRUSH brush = CreateSolidBrush(RGB(0xD0, 0x20, 0x20));
  int year = range[0].wYear, month = range[0].wMonth;
  for (size_t i = 0; i < masks.size(); ++i) {
    for (int d = 1; d <= 31; ++d) {
      if (!(masks[i] & (1u << (d - 1)))) continue;
      const auto cell = cells.find(DayNumber({year, month, d}));
      // GMR_DAYSTATE also counts months shown in part, whose hidden days have no cell.
      if (cell == cells.end()) continue;
      const RECT& r = cell->second;
      const int width = r.right - r.left;
      // The middle half of the cell, two pixels high: from 100 to 140 with bottom 60, it fills x
      // 110 to 129 and y 57 to 58.
      const RECT line{r.left + width / 4, r.bottom - 3, r.right - width / 4, r.bottom - 1};
      FillRect(dc, &line, brush);
    }
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  DeleteObject(brush);
  ReleaseDC(calendar, dc);
}

LRESULT CALLBACK MarksProc(HWND calendar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  // Removed before the message is passed on, while the window still exists.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(calendar, MarksProc, kMarksSubclass);
  const LRESULT result = DefSubclassProc(calendar, message, wParam, lParam);
  const auto* marks = reinterpret_cast<const MonthMarks*>(data);
  if (message == WM_PAINT && marks && *marks) DrawMarks(calendar, *marks);
  return result;
}

}  // namespace

// Keeps the pointer, not a copy. A second call for the same control replaces it, and null draws no
// marks.
void MarkMonthCalendarDays(HWND calendar, const MonthMarks* marks) {
  SetWindowSubclass(calendar, MarksProc, kMarksSubclass, reinterpret_cast<DWORD_PTR>(marks));
}

}  // namespace qom
