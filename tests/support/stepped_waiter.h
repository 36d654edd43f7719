// A SecondWaiter that lets the scheduler thread through one wake-up per
// Step() and returns once that wake-up has been dealt with (the thread is
// waiting again), so a test decides when each second comes. It keeps what
// the thread asked for: the due time of the wait it is in (none: the next
// second) and how often it was asked to wake early; those wake nothing by
// themselves, the test's steps stay the only wake-ups. WakesAt tells a test
// that lets time pass whether the program's own waiter would wake then.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "common/clock.h"
#include "schedule/scheduler_wake_up.h"
#include "schedule/second_waiter.h"

namespace qom::fakes {

class SteppedWaiter : public SecondWaiter {
 public:
  bool WaitForNextSecond() override { return Wait(std::nullopt); }
  bool WaitUntil(const LocalTime& due) override { return Wait(due); }
  void WakeEarly() override {
    std::lock_guard lock(_mutex);
    ++_earlyWakes;
    _earlyWakePending = true;
  }
  void Stop() override {
    std::lock_guard lock(_mutex);
    _stopped = true;
    _changed.notify_all();
  }

  // One wake-up. False when the thread did not come back to wait within
  // the patience (a deadline against hanging only) or the waiter stopped.
  bool Step(std::chrono::milliseconds patience = std::chrono::seconds(30)) {
    std::unique_lock lock(_mutex);
    if (_stopped) return false;
    ++_permits;
    _changed.notify_all();
    return _changed.wait_for(lock, patience, [this] { return _stopped || (_permits == 0 && _waiting); }) &&
           !_stopped;
  }

  // The due time of the wait the thread is in since the last Step (none:
  // the next second, or no wait yet).
  std::optional<LocalTime> Due() {
    std::lock_guard lock(_mutex);
    return _due;
  }
  int EarlyWakes() {
    std::lock_guard lock(_mutex);
    return _earlyWakes;
  }
  // The wake-ups let through so far.
  int WakeUps() {
    std::lock_guard lock(_mutex);
    return _wakeUps;
  }
  // Whether the wait the thread is in ends by the clock reading now: its
  // due time (none: the next second) has come, or it was asked to wake
  // early since it began.
  bool WakesAt(const LocalTime& now) {
    std::lock_guard lock(_mutex);
    return _earlyWakePending || !_due || MsBetween(now, *_due) <= 0;
  }

 private:
  bool Wait(std::optional<LocalTime> due) {
    std::unique_lock lock(_mutex);
    _due = due;
    _waiting = true;
    _changed.notify_all();
    _changed.wait(lock, [this] { return _permits > 0 || _stopped; });
    _waiting = false;
    if (_stopped) return false;
    --_permits;
    ++_wakeUps;
    _earlyWakePending = false;
    return true;
  }

  std::mutex _mutex;
  std::condition_variable _changed;
  int _permits = 0;
  bool _waiting = false;
  bool _stopped = false;
  std::optional<LocalTime> _due;
  int _earlyWakes = 0;
  int _wakeUps = 0;
  bool _earlyWakePending = false;
};

}  // namespace qom::fakes
