/*
 * Turns a local wake time into an absolute UTC due time and sets one waitable timer with it; a
 * later Set replaces the earlier due time, and Cancel disarms the timer without closing it.
 */
#include "schedule/wake_timer_win.h"

namespace qom {

WakeTimerWin::WakeTimerWin() : _timer(CreateWaitableTimerW(nullptr, FALSE, nullptr)) {}

bool WakeTimerWin::Set(const LocalTime& at) {
  // No handle means creation failed, so each Set reports a refusal.
  if (!_timer.Get()) return false;
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(at.year);
  local.wMonth = static_cast<WORD>(at.month);
  local.wDay = static_cast<WORD>(at.day);
  local.wHour = static_cast<WORD>(at.hour);
  local.wMinute = static_cast<WORD>(at.minute);
  local.wSecond = static_cast<WORD>(at.second);
  SYSTEMTIME utc{};
  FILETIME due{};
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !SystemTimeToFileTime(&utc, &due)) return false;
  // FILETIME is only 4-byte aligned, so its halves are copied instead of casting the pointer.
  LARGE_INTEGER dueTime{};
  dueTime.LowPart = due.dwLowDateTime;
  dueTime.HighPart = static_cast<LONG>(due.dwHighDateTime);
  // Positive: an absolute UTC time. Resume: wake the PC for it.
  return SetWaitableTimer(_timer.Get(), &dueTime, 0, nullptr, nullptr, TRUE) != FALSE;
}

void WakeTimerWin::Cancel() {
  if (_timer.Get()) CancelWaitableTimer(_timer.Get());
}

}  // namespace qom
