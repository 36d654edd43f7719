#include "schedule/second_waiter_win.h"

namespace qom {
namespace {

// Due a little after the boundary, so that the clock reading that follows
// is surely in the new second (the reading's milliseconds are whole ones).
constexpr int64_t kPastBoundaryMs = 2;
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

}  // namespace

WaitableTimerSecondWaiter::WaitableTimerSecondWaiter(const Clock& clock)
    : _clock(clock),
      _timer(CreateTimer()),
      _stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

// The due time is counted from the clock's own phase. A relative due time
// runs on the interrupt time, so a change of the system clock during the
// wait neither holds it up nor ends it early; the next wait is counted from
// the new time. The timeout is a guard only.
bool WaitableTimerSecondWaiter::WaitForNextSecond() {
  const int64_t untilMs = 1000 - _clock.Now().millisecond + kPastBoundaryMs;
  const DWORD timeoutMs = static_cast<DWORD>(untilMs) + 500;

  LARGE_INTEGER dueTime;
  dueTime.QuadPart = -untilMs * 10000;  // negative: relative, in 100 ns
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
