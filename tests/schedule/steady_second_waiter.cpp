#include "schedule/steady_second_waiter.h"

#include <chrono>

namespace qom {
namespace {

// Wake a little after the boundary, so that the reading that follows is
// surely in the new second even if the two clocks differ by a hair.
constexpr int kPastBoundaryMs = 2;

}  // namespace

bool SteadySecondWaiter::WaitForNextSecond() {
  // The due time is fixed once, from the clock's own phase; a spurious
  // wake-up waits again for the same due time.
  const int untilBoundaryMs = 1000 - _clock.Now().millisecond;
  const auto due = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(untilBoundaryMs + kPastBoundaryMs);
  std::unique_lock lock(_mutex);
  return !_stopRequested.wait_until(lock, due, [this] { return _stopped; });
}

void SteadySecondWaiter::Stop() {
  {
    std::lock_guard lock(_mutex);
    _stopped = true;
  }
  _stopRequested.notify_all();
}

}  // namespace qom
