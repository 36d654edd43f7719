#include "common/system_clock_win.h"

#include <windows.h>

namespace qom {

LocalTime WindowsClock::Now() const {
  FILETIME utc{};
  GetSystemTimeAsFileTime(&utc);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = utc.dwLowDateTime;
  ticks.HighPart = utc.dwHighDateTime;
  ticks.QuadPart += static_cast<ULONGLONG>(_offsetMs * 10000);  // 100 ns units
  utc.dwLowDateTime = ticks.LowPart;
  utc.dwHighDateTime = ticks.HighPart;
  SYSTEMTIME universal{}, local{};
  FileTimeToSystemTime(&utc, &universal);
  SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
  return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, local.wMilliseconds};
}

int64_t WindowsClock::MonotonicMs() const { return static_cast<int64_t>(GetTickCount64()); }

}  // namespace qom
