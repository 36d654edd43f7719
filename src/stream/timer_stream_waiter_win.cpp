/*
 * Gives the streams their time and their sleep on Windows. The clock turns the performance counter
 * into microseconds, and the waiter sleeps on a timer and a wake event together, so either can end
 * the wait. The event is manual-reset and is not reset here: after one Wake, each later WaitUntil
 * returns false at once.
 */
#include "stream/timer_stream_waiter_win.h"

#include <mmsystem.h>

namespace qom {
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// 100-ns intervals from 1601 to 1970.
constexpr int64_t kFileTimeToUnix = 116444736000000000;

}  // namespace

PerformanceCounterStreamClock::PerformanceCounterStreamClock() {
  LARGE_INTEGER frequency;
  // If the query fails _frequency stays 1, so NowUs never divides by zero.
  if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) _frequency = frequency.QuadPart;
}

int64_t PerformanceCounterStreamClock::NowUs() const {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  // Whole seconds and the rest apart, so the product never overflows.
  const int64_t seconds = counter.QuadPart / _frequency;
  // At 10,000,000 ticks a second a counter of 25,000,000 gives 2 s and a rest of 5,000,000,
  // together 2,500,000 us. Multiplied whole, it would overflow after some 10 days.
  const int64_t rest = counter.QuadPart % _frequency;
  return seconds * 1'000'000 + rest * 1'000'000 / _frequency;
}

int64_t PerformanceCounterStreamClock::UnixMicros() const {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const int64_t ticks = (int64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime) - kFileTimeToUnix;
  return ticks / 10;
}

TimerStreamWaiter::TimerStreamWaiter(const StreamClock& clock) : _clock(clock) {
  _timer.Reset(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS));
  if (!_timer) {
    _timer.Reset(CreateWaitableTimerW(nullptr, FALSE, nullptr));
    // Remembered because only a successful timeBeginPeriod may be matched by timeEndPeriod, with
    // the same value.
    _raisedPeriod = timeBeginPeriod(1) == TIMERR_NOERROR;
  }
  _wake.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

TimerStreamWaiter::~TimerStreamWaiter() {
  if (_raisedPeriod) timeEndPeriod(1);
}

bool TimerStreamWaiter::WaitUntil(int64_t untilUs) {
  const int64_t waitUs = untilUs - _clock.NowUs();
  // Tested before the time, so a pending wake is reported even when untilUs has already passed.
  if (WaitForSingleObject(_wake.Get(), 0) == WAIT_OBJECT_0) return false;
  if (waitUs <= 0) return true;
  if (!_timer) {
    // Rounded up to whole milliseconds so the wait does not end early: 1500 us become 2 ms.
    return WaitForSingleObject(_wake.Get(), static_cast<DWORD>((waitUs + 999) / 1000)) != WAIT_OBJECT_0;
  }
  LARGE_INTEGER due;
  // A negative due time means relative: 20000 us become -200000.
  due.QuadPart = -waitUs * 10;  // relative, in 100 ns
  if (!SetWaitableTimer(_timer.Get(), &due, 0, nullptr, nullptr, FALSE)) {
    return WaitForSingleObject(_wake.Get(), static_cast<DWORD>((waitUs + 999) / 1000)) != WAIT_OBJECT_0;
  }
  // The wake comes first because the lowest index is reported when both are signalled.
  const HANDLE handles[] = {_wake.Get(), _timer.Get()};
  const DWORD result = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
  if (result == WAIT_OBJECT_0) {
    CancelWaitableTimer(_timer.Get());
    return false;
  }
  return true;
}

void TimerStreamWaiter::Wake() { SetEvent(_wake.Get()); }

}  // namespace qom
