#include "schedule/second_waiter_win.h"

#include <algorithm>

#include "schedule/scheduler_wake_up.h"

namespace qom {
namespace {

// Due a little after the boundary, so that the clock reading that follows
// is surely in the new second (the reading's milliseconds are whole ones).
constexpr int64_t kPastBoundaryMs = 2;
// The longest single wait: a due further off (a clock moved meanwhile) is
// looked at again after this.
constexpr int64_t kLongestWaitMs = 61 * 1000;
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
      _stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      _wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

bool WaitableTimerSecondWaiter::WaitForNextSecond() {
  return WaitMs(1000 - _clock.Now().millisecond + kPastBoundaryMs);
}

bool WaitableTimerSecondWaiter::WaitUntil(const LocalTime& due) {
  return WaitMs(std::min(MsBetween(_clock.Now(), due) + kPastBoundaryMs, kLongestWaitMs));
}

// The due time is counted from the clock's own phase. A relative due time
// runs on the interrupt time, so a change of the system clock during the
// wait neither holds it up nor ends it early (the program wakes the
// scheduler for that itself); the next wait is counted from the new time.
// The timeout is a guard only.
bool WaitableTimerSecondWaiter::WaitMs(int64_t untilMs) {
  if (!_stop) return false;  // nothing could stop the thread
  if (untilMs <= 0) return WaitForSingleObject(_stop.Get(), 0) == WAIT_TIMEOUT;
  const DWORD timeoutMs = static_cast<DWORD>(untilMs) + 500;

  LARGE_INTEGER dueTime;
  dueTime.QuadPart = -untilMs * 10000;  // negative: relative, in 100 ns
  const bool timerArmed =
      _timer && SetWaitableTimer(_timer.Get(), &dueTime, 0, nullptr, nullptr, FALSE);
  HANDLE handles[3] = {_stop.Get()};
  DWORD count = 1;
  if (_wake) handles[count++] = _wake.Get();
  if (timerArmed) handles[count++] = _timer.Get();
  // Without a timer the timeout serves (tick resolution).
  const DWORD result = WaitForMultipleObjects(count, handles, FALSE, timerArmed ? timeoutMs : timeoutMs - 500);
  if (result == WAIT_FAILED) return WaitForSingleObject(_stop.Get(), 1000) == WAIT_TIMEOUT;
  return result != WAIT_OBJECT_0;
}

void WaitableTimerSecondWaiter::WakeEarly() {
  if (_wake) SetEvent(_wake.Get());
}

void WaitableTimerSecondWaiter::Stop() {
  if (_stop) SetEvent(_stop.Get());
}

}  // namespace qom
