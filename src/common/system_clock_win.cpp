#include "common/system_clock_win.h"

#include <windows.h>

namespace qom {
namespace {

LocalTime FromSystemTime(const SYSTEMTIME& time) {
  LocalTime local;
  local.year = time.wYear;
  local.month = time.wMonth;
  local.day = time.wDay;
  local.hour = time.wHour;
  local.minute = time.wMinute;
  local.second = time.wSecond;
  local.millisecond = time.wMilliseconds;
  return local;
}

}  // namespace

LocalTime WindowsClock::Now() const {
  SYSTEMTIME time;
  GetLocalTime(&time);
  if (_offsetMs == 0) return FromSystemTime(time);

  // Moving a local time on is plain arithmetic on its 100 ns count; the
  // conversions below never look at time zones.
  FILETIME asFileTime;
  if (!SystemTimeToFileTime(&time, &asFileTime)) return FromSystemTime(time);
  ULARGE_INTEGER ticks;
  ticks.LowPart = asFileTime.dwLowDateTime;
  ticks.HighPart = asFileTime.dwHighDateTime;
  ticks.QuadPart += static_cast<ULONGLONG>(_offsetMs * 10000);
  asFileTime.dwLowDateTime = ticks.LowPart;
  asFileTime.dwHighDateTime = ticks.HighPart;
  SYSTEMTIME moved;
  if (!FileTimeToSystemTime(&asFileTime, &moved)) return FromSystemTime(time);
  return FromSystemTime(moved);
}

// The interrupt time without the time spent asleep: a resume shows as the
// wall clock running ahead of it.
int64_t WindowsClock::MonotonicMs() const {
  ULONGLONG unbiased = 0;
  if (QueryUnbiasedInterruptTime(&unbiased)) return static_cast<int64_t>(unbiased / 10000);
  return static_cast<int64_t>(GetTickCount64());
}

}  // namespace qom
