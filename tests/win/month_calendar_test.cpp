// The calendar tab's month calendar, paged as a user pages it: every month
// it comes to asks for its bold days, and gets the calendar's days off.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "program/calendar_page.h"
#include "support/app_window_fixture.h"
#include "tasks/calendar.h"

namespace qom {
namespace {

// A request of the control, as the window answered it.
struct Answered {
  SYSTEMTIME start;
  std::vector<uint32_t> states;
};

std::vector<Answered> g_answered;

// Behind the window's own handler: what the control asked and got.
LRESULT CALLBACK WatchDayStates(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == MCN_FIRST - 1) {
    const auto* request = reinterpret_cast<const NMDAYSTATE*>(lParam);
    Answered answered{request->stStart, {}};
    for (int i = 0; i < request->cDayState; ++i) answered.states.push_back(request->prgDayState[i]);
    g_answered.push_back(answered);
  }
  return result;
}

const char kCalendar[] = "[休息日]\r\n2026-12-25=圣诞\r\n2027-01-01~2027-01-03=元旦\r\n2027-02-10~2027-02-17=春节\r\n";

class MonthCalendarTest : public test::AppWindowTest {
 protected:
  // A press on the control's own button, found where the control says it is.
  void Press(DWORD button) {
    HWND calendar = Control(ControlId::MonthCalendar);
    RECT area{};
    GetClientRect(calendar, &area);
    for (int y = 0; y < area.bottom / 3; ++y) {
      for (int x = 0; x < area.right; ++x) {
        MCHITTESTINFO hit{};
        hit.cbSize = sizeof hit;
        hit.pt = {x, y};
        SendMessageW(calendar, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.uHit != button) continue;
        SendMessageW(calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(calendar, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Pump();
        return;
      }
    }
    ADD_FAILURE() << "no button " << button;
  }
};

TEST_F(MonthCalendarTest, EveryMonthPagedToGetsItsDaysOffInBold) {
  ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
  ASSERT_TRUE(test::WriteFileBytes(paths.calendarFile, kCalendar));
  Open();
  ClickTab(kCalendarPage);
  HWND calendar = Control(ControlId::MonthCalendar);
  SYSTEMTIME december{2026, 12, 0, 15, 0, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&december)));
  ASSERT_TRUE(SetWindowSubclass(app->Window().Handle(), WatchDayStates, 1, 0));

  Press(MCHT_TITLEBTNNEXT);  // January 2027
  Press(MCHT_TITLEBTNNEXT);  // February
  Press(MCHT_TITLEBTNPREV);  // January again
  Press(MCHT_TITLEBTNPREV);  // December again
  RemoveWindowSubclass(app->Window().Handle(), WatchDayStates, 1);

  ASSERT_EQ(g_answered.size(), 4u) << "each page asks for its day states";
  const CalendarIndex index(CalendarFile(kCalendar).Entries());
  const int shownFirst[] = {1, 2, 1, 12};  // the month each page shows first
  bool sawJanuary = false, sawFebruary = false, sawDecember = false;
  for (size_t page = 0; page < g_answered.size(); ++page) {
    const Answered& a = g_answered[page];
    ASSERT_FALSE(a.states.empty());
    EXPECT_EQ(a.states, DayOffMasks(index, a.start.wYear, a.start.wMonth, static_cast<int>(a.states.size())))
        << "page " << page << " from " << a.start.wYear << "-" << a.start.wMonth;
    // The request covers the month shown first, and the answer marks its days.
    int year = a.start.wYear, month = a.start.wMonth;
    bool covered = false;
    for (uint32_t state : a.states) {
      covered = covered || month == shownFirst[page];
      if (year == 2027 && month == 1) sawJanuary = sawJanuary || state == 0x7u;
      if (year == 2027 && month == 2) sawFebruary = sawFebruary || state == 0x1FE00u;
      if (year == 2026 && month == 12) sawDecember = sawDecember || state == 1u << 24;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
    EXPECT_TRUE(covered) << "page " << page;
  }
  EXPECT_TRUE(sawJanuary && sawFebruary && sawDecember);
}

// The cell of a day as the control draws it, found by asking what lies
// under each point.
RECT CellOf(HWND calendar, WORD year, WORD month, WORD day) {
  RECT area{}, cell{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  GetClientRect(calendar, &area);
  for (int y = 0; y < area.bottom; ++y) {
    for (int x = 0; x < area.right; ++x) {
      MCHITTESTINFO hit{};
      hit.cbSize = sizeof hit;
      hit.pt = {x, y};
      SendMessageW(calendar, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.uHit != MCHT_CALENDARDATE || hit.st.wYear != year || hit.st.wMonth != month || hit.st.wDay != day) continue;
      cell = {std::min<LONG>(cell.left, x), std::min<LONG>(cell.top, y), std::max<LONG>(cell.right, x + 1),
              std::max<LONG>(cell.bottom, y + 1)};
    }
  }
  return cell;
}

// How many pixels of the cell have the colour of the mark, as the screen
// shows the control now.
int MarkPixels(HWND calendar, const RECT& cell) {
  HDC dc = GetDC(calendar);
  int count = 0;
  for (int y = cell.top; y < cell.bottom; ++y) {
    for (int x = cell.left; x < cell.right; ++x) count += GetPixel(dc, x, y) == RGB(0xD0, 0x20, 0x20);
  }
  ReleaseDC(calendar, dc);
  return count;
}

// A day without bells gets a line under its number; a day off and an
// ordinary day get none.
TEST_F(MonthCalendarTest, ADayWithoutBellsIsMarkedApart) {
  ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
  ASSERT_TRUE(test::WriteFileBytes(paths.calendarFile, std::string(kCalendar) + "[停铃日]\r\n2026-12-22=期末考试\r\n"));
  Open();
  SetWindowPos(app->Window().Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ClickTab(kCalendarPage);
  HWND calendar = Control(ControlId::MonthCalendar);
  SYSTEMTIME december{2026, 12, 0, 15, 0, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&december)));
  RedrawWindow(calendar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Pump();
  const RECT examDay = CellOf(calendar, 2026, 12, 22);
  ASSERT_LT(examDay.left, examDay.right) << "the 22nd is shown";
  EXPECT_GT(MarkPixels(calendar, examDay), 0);
  EXPECT_EQ(MarkPixels(calendar, CellOf(calendar, 2026, 12, 25)), 0) << "a day off is bold only";
  EXPECT_EQ(MarkPixels(calendar, CellOf(calendar, 2026, 12, 23)), 0);
}

}  // namespace
}  // namespace qom
