/*
 * Reads and steps the Windows system time, converting between FILETIME's 100 ns ticks since 1601
 * and microseconds since 1970.
 */
#include "timesync/pc_utc_clock_win.h"

#include <windows.h>

namespace qom {
namespace {

// 100 ns ticks from 1601-01-01 to 1970-01-01.
constexpr int64_t kTicksTo1970 = 116444736000000000LL;

int64_t TicksOf(const FILETIME& time) {
  ULARGE_INTEGER ticks;
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  return static_cast<int64_t>(ticks.QuadPart);
}

// SetSystemTime needs the privilege enabled in the token, not only held.
bool EnableSystemTimePrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  const bool found = LookupPrivilegeValueW(nullptr, L"SeSystemtimePrivilege", &privileges.Privileges[0].Luid);
  // AdjustTokenPrivileges also succeeds when the token lacks the privilege; only GetLastError
  // tells, and it must be read before CloseHandle can change it.
  const bool enabled = found && AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                       GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return enabled;
}

}  // namespace

int64_t PcUtcClockWin::UtcMicros() const {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return (TicksOf(now) - kTicksTo1970) / 10;
}

bool PcUtcClockWin::Adjust(int64_t deltaUs) {
  if (!EnableSystemTimePrivilege()) return false;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER moved;
  // Ten ticks make a µs, so a delta of 1500000 adds 15000000 ticks; a negative one moves the clock
  // back.
  moved.QuadPart = static_cast<ULONGLONG>(TicksOf(now) + deltaUs * 10);
  FILETIME target{moved.LowPart, moved.HighPart};
  SYSTEMTIME system;
  // SYSTEMTIME holds whole milliseconds, so the part of the target below one is cut off.
  return FileTimeToSystemTime(&target, &system) && SetSystemTime(&system);
}

}  // namespace qom
