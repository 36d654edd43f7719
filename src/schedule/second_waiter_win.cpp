#include "schedule/second_waiter_win.h"

namespace qom {
namespace {

constexpr int64_t kSecond100ns = 10000000;
// Due a little after the boundary, so that the clock reading that follows
// is surely in the new second.
constexpr int64_t kPastBoundary100ns = 2 * 10000;
// Not CREATE_WAITABLE_TIMER_HIGH_RESOLUTION's name: older headers lack it.
constexpr DWORD kHighResolutionTimer = 0x00000002;

HANDLE CreateTimer() {
  // The high-resolution timer (Windows 10 1803 and later) fires within a
  // millisecond instead of on the next 15.6 ms tick; older systems refuse
  // the flag and get the ordinary one.
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  if (timer == nullptr) timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
  return timer;
}

int64_t SystemTime100ns() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks;
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  return static_cast<int64_t>(ticks.QuadPart);
}

}  // namespace

WaitableTimerSecondWaiter::WaitableTimerSecondWaiter(int64_t clockOffsetMs)
    : _clockOffset100ns(clockOffsetMs * 10000),
      _timer(CreateTimer()),
      _stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

// Local time differs from system time by whole minutes, so the boundaries of
// the local clock are those of the system clock moved by the clock's offset.
bool WaitableTimerSecondWaiter::WaitForNextSecond() {
  const int64_t clockNow = SystemTime100ns() + _clockOffset100ns;
  const int64_t due = (clockNow / kSecond100ns + 1) * kSecond100ns + kPastBoundary100ns;
  // An absolute due time follows changes of the system clock: set back an
  // hour, the timer would wait that hour. The timeout ends such a wait after
  // about a second; the next wait is armed from the new time.
  const DWORD timeoutMs = static_cast<DWORD>((due - clockNow) / 10000) + 500;

  LARGE_INTEGER dueTime;
  dueTime.QuadPart = due - _clockOffset100ns;  // positive: absolute system time
  const bool timerArmed =
      _timer && SetWaitableTimer(_timer.Get(), &dueTime, 0, nullptr, nullptr, FALSE);
  if (!timerArmed || !_stop) {
    // Without a timer the stop event's timeout serves (tick resolution);
    // without a stop event there is nothing that could stop the thread.
    if (!_stop) return false;
    return WaitForSingleObject(_stop.Get(), timeoutMs - 500) == WAIT_TIMEOUT;
  }
  const HANDLE handles[] = {_stop.Get(), _timer.Get()};
  const DWORD result = WaitForMultipleObjects(2, handles, FALSE, timeoutMs);
  if (result == WAIT_FAILED) return WaitForSingleObject(_stop.Get(), 1000) == WAIT_TIMEOUT;
  return result != WAIT_OBJECT_0;
}

void WaitableTimerSecondWaiter::Stop() {
  if (_stop) SetEvent(_stop.Get());
}

}  // namespace qom
