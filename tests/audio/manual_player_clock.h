// A player clock that stands still until the test moves it on, and tells the
// test when a player waits on it and for when.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "audio/player_clock.h"

namespace qom {

class ManualPlayerClock final : public PlayerClock {
 public:
  TimePoint Now() override {
    std::lock_guard<std::mutex> hold(_lock);
    return _now;
  }

  // The player's wait looks at the clock every millisecond, so that a move
  // of it or a change of the player's state ends the wait soon after.
  void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& hold, TimePoint deadline,
                 const std::function<bool()>& done) override {
    {
      std::lock_guard<std::mutex> count(_lock);
      ++_waitsBegun;
      ++_waiting;
      _lastDeadline = deadline;
    }
    while (!done() && Now() < deadline) wake.wait_for(hold, std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> count(_lock);
    --_waiting;
  }

  void Advance(std::chrono::milliseconds by) {
    std::lock_guard<std::mutex> hold(_lock);
    _now += by;
  }

  // Waits until waits waits have begun in all, or timeout.
  bool WaitForWaitsBegun(int waits, std::chrono::milliseconds timeout) {
    return Poll(timeout, [&] { return _waitsBegun >= waits; });
  }
  // Waits until no player waits on the clock, or timeout.
  bool WaitUntilNobodyWaits(std::chrono::milliseconds timeout) {
    return Poll(timeout, [&] { return _waiting == 0; });
  }
  int WaitsBegun() {
    std::lock_guard<std::mutex> hold(_lock);
    return _waitsBegun;
  }
  // The deadline of the wait begun last.
  TimePoint LastDeadline() {
    std::lock_guard<std::mutex> hold(_lock);
    return _lastDeadline;
  }

 private:
  template <typename Condition>
  bool Poll(std::chrono::milliseconds timeout, Condition condition) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      {
        std::lock_guard<std::mutex> hold(_lock);
        if (condition()) return true;
      }
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::mutex _lock;
  TimePoint _now = TimePoint{} + std::chrono::hours(1);
  TimePoint _lastDeadline;
  int _waitsBegun = 0;
  int _waiting = 0;
};

}  // namespace qom
