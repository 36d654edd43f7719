/*
 * Carries texts, item numbers and enabled states between the calendar page and the main window's
 * controls, GBK strings on the page's side and wide ones on Windows'. Nothing is cached, so a read
 * gives what the control holds at that moment. FillChoices has to run once the controls exist and
 * before the page reads the two combo boxes. RefreshMonthCalendar goes another way round: it sends
 * the window a notification and passes the answer on to the calendar control.
 */
#include "app/calendar_view_win.h"

#include <commctrl.h>

#include "app/month_calendar_win.h"
#include "app/win_text_win.h"
#include "common/gbk_win.h"
#include "program/window_design.h"

namespace qom {
namespace {

constexpr wchar_t kDateCue[] = L"2027-07-10";

}  // namespace

void CalendarViewWin::FillChoices() {
  const struct {
    ControlId id;
    std::span<const char* const> items;
  } boxes[] = {{ControlId::EntryKindBox, EntryKindItems()}, {ControlId::EntryWeekdayBox, EntryWeekdayItems()}};
  for (const auto& box : boxes) {
    HWND combo = _window.Control(box.id);
    for (const char* item : box.items) {
      // The widened text is a temporary that lives until SendMessageW returns, which is enough
      // because the combo box copies the string.
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WidenGbk(item).c_str()));
    }
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
  }
  // TRUE: shown in the focused box too, until something is typed.
  for (const ControlId id : {ControlId::EntryFirstDateBox, ControlId::EntryLastDateBox}) {
    SendMessageW(_window.Control(id), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(kDateCue));
  }
}

void CalendarViewWin::ShowEntries(const std::vector<std::string>& lines) {
  HWND list = _window.Control(ControlId::CalendarList);
  // Drawing is off while the lines are replaced, so the list doesn't flicker; turning it on again
  // paints nothing, hence the InvalidateRect at the end.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  // This drops the selection too, so a caller that wants a line selected calls SelectEntry
  // afterwards.
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& line : lines) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WidenGbk(line).c_str()));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

int32_t CalendarViewWin::SelectedEntry() {
  const LRESULT selected = SendMessageW(_window.Control(ControlId::CalendarList), LB_GETCURSEL, 0, 0);
  return selected == LB_ERR ? -1 : static_cast<int32_t>(selected);
}

void CalendarViewWin::ShowIgnoredLines(const std::string& text) {
  SetWindowTextGbk(_window.Control(ControlId::CalendarIgnoredLabel), text);
}

// Setting the range it shows again makes the control ask for its day states.
void CalendarViewWin::RefreshMonthCalendar() {
  HWND calendar = _window.Control(ControlId::MonthCalendar);
  SYSTEMTIME shown[2] = {};
  // GMR_DAYSTATE counts the partly shown months as well: a calendar showing one full month between
  // days of its neighbours gives 3, with shown[0] the first day in sight.
  const int count = static_cast<int>(SendMessageW(calendar, MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(shown)));
  if (count <= 0 || count > 24) return;
  std::vector<MONTHDAYSTATE> states(static_cast<size_t>(count), 0);
  NMDAYSTATE request{};
  request.nmhdr.hwndFrom = calendar;
  request.nmhdr.idFrom = static_cast<UINT_PTR>(ControlId::MonthCalendar);
  request.nmhdr.code = kMonthCalendarGetDayState;
  request.stStart = shown[0];
  request.cDayState = count;
  // The handler must write its bits into this buffer, one MONTHDAYSTATE a month; a pointer it puts
  // here instead is not read back. Months it leaves at 0 show no bold days.
  request.prgDayState = states.data();
  SendMessageW(_window.Handle(), WM_NOTIFY, request.nmhdr.idFrom, reinterpret_cast<LPARAM>(&request));
  // The control expects exactly as many months as MCM_GETMONTHRANGE reported, so count is used
  // unchanged.
  SendMessageW(calendar, MCM_SETDAYSTATE, count, reinterpret_cast<LPARAM>(states.data()));
}

std::string CalendarViewWin::FirstDateText() { return GetWindowTextGbk(_window.Control(ControlId::EntryFirstDateBox)); }

std::string CalendarViewWin::LastDateText() { return GetWindowTextGbk(_window.Control(ControlId::EntryLastDateBox)); }

int32_t CalendarViewWin::KindItem() {
  return static_cast<int32_t>(SendMessageW(_window.Control(ControlId::EntryKindBox), CB_GETCURSEL, 0, 0));
}

int32_t CalendarViewWin::WeekdayItem() {
  return static_cast<int32_t>(SendMessageW(_window.Control(ControlId::EntryWeekdayBox), CB_GETCURSEL, 0, 0));
}

std::string CalendarViewWin::DescriptionText() {
  return GetWindowTextGbk(_window.Control(ControlId::EntryDescriptionBox));
}

void CalendarViewWin::SelectEntry(int32_t index) {
  // LB_SETCURSEL scrolls the line into sight.
  SendMessageW(_window.Control(ControlId::CalendarList), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so a new kind set here raises no event; whether the weekday
// box is enabled is set apart, by EnableWeekdayChoice.
void CalendarViewWin::ShowEntryFields(const std::string& first, const std::string& last, int32_t kindItem,
                                      int32_t weekdayItem, const std::string& description) {
  SetWindowTextGbk(_window.Control(ControlId::EntryFirstDateBox), first);
  SetWindowTextGbk(_window.Control(ControlId::EntryLastDateBox), last);
  SendMessageW(_window.Control(ControlId::EntryKindBox), CB_SETCURSEL, static_cast<WPARAM>(kindItem), 0);
  SendMessageW(_window.Control(ControlId::EntryWeekdayBox), CB_SETCURSEL, static_cast<WPARAM>(weekdayItem), 0);
  SetWindowTextGbk(_window.Control(ControlId::EntryDescriptionBox), description);
}

void CalendarViewWin::EnableWeekdayChoice(bool enabled) {
  EnableWindow(_window.Control(ControlId::EntryWeekdayBox), enabled ? TRUE : FALSE);
}

}  // namespace qom
