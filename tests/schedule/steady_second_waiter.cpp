#include "schedule/steady_second_waiter.h"

#include <algorithm>
#include <chrono>

#include "schedule/scheduler_wake_up.h"

namespace qom {
namespace {

// Wake a little after the boundary, so that the reading that follows is
// surely in the new second even if the two clocks differ by a hair.
constexpr int64_t kPastBoundaryMs = 2;
constexpr int64_t kLongestWaitMs = 61 * 1000;

}  // namespace

bool SteadySecondWaiter::WaitForNextSecond() { return WaitMs(1000 - _clock.Now().millisecond + kPastBoundaryMs); }

bool SteadySecondWaiter::WaitUntil(const LocalTime& due) {
  return WaitMs(std::clamp<int64_t>(MsBetween(_clock.Now(), due) + kPastBoundaryMs, 0, kLongestWaitMs));
}

// The due time is fixed once, from the clock's own phase; a spurious
// wake-up waits again for the same due time.
bool SteadySecondWaiter::WaitMs(int64_t untilMs) {
  const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(untilMs);
  std::unique_lock lock(_mutex);
  _changed.wait_until(lock, due, [this] { return _stopped || _wakeEarly; });
  _wakeEarly = false;
  return !_stopped;
}

void SteadySecondWaiter::WakeEarly() {
  {
    std::lock_guard lock(_mutex);
    _wakeEarly = true;
  }
  _changed.notify_all();
}

void SteadySecondWaiter::Stop() {
  {
    std::lock_guard lock(_mutex);
    _stopped = true;
  }
  _changed.notify_all();
}

}  // namespace qom
