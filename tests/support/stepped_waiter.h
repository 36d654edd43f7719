// A SecondWaiter that lets the scheduler thread through one wake-up per
// Step() and returns once that wake-up has been dealt with (the thread is
// waiting again), so a test decides when each second comes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "schedule/second_waiter.h"

namespace qom::fakes {

class SteppedWaiter : public SecondWaiter {
 public:
  bool WaitForNextSecond() override {
    std::unique_lock lock(_mutex);
    _waiting = true;
    _changed.notify_all();
    _changed.wait(lock, [this] { return _permits > 0 || _stopped; });
    _waiting = false;
    if (_stopped) return false;
    --_permits;
    return true;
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

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  int _permits = 0;
  bool _waiting = false;
  bool _stopped = false;
};

}  // namespace qom::fakes
