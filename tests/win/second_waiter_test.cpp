// The scheduler's sleep on a waitable timer: each wait lasts until just after
// the next second boundary (or the due one) of the clock it follows, however
// that clock is set against the system's; an early wake ends one wait, a
// stop the wait in progress and every later one.
#include "schedule/second_waiter_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/fake_clock.h"

namespace qom {
namespace {

using fakes::At;
using fakes::FakeClock;

// The timer may fire up to a tick before its due time.
constexpr int64_t kTimerSlackMs = 16;

int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// Only the lower bound is checked: a loaded machine wakes the thread late,
// never early.
TEST(WaitableTimerSecondWaiter, WaitsUntilTheNextBoundaryOfItsOwnClock) {
  const struct {
    int millisecond;  // what the clock reads when the wait begins
    int64_t atLeastMs;
  } cases[] = {{100, 900}, {500, 500}, {990, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.millisecond);
    const FakeClock clock(At(2018, 5, 9, 10, 0, 0, c.millisecond));
    WaitableTimerSecondWaiter waiter(clock);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(waiter.WaitForNextSecond());
    EXPECT_GE(ElapsedMs(start), c.atLeastMs - kTimerSlackMs);
  }
}

TEST(WaitableTimerSecondWaiter, StopEndsAWaitInProgressAndEveryLaterOne) {
  const FakeClock clock(At(2018, 5, 9, 10, 0, 0, 0));  // a whole second to wait
  WaitableTimerSecondWaiter waiter(clock);
  std::atomic<int> result{-1};
  std::thread sleeper([&] { result = waiter.WaitForNextSecond() ? 1 : 0; });
  waiter.Stop();
  sleeper.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(waiter.WaitForNextSecond());
}

TEST(WaitableTimerSecondWaiter, WaitsUntilADueSecondOfItsOwnClock) {
  const FakeClock clock(At(2018, 5, 9, 10, 0, 0, 970));
  WaitableTimerSecondWaiter waiter(clock);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(waiter.WaitUntil(At(2018, 5, 9, 10, 0, 1)));
  EXPECT_GE(ElapsedMs(start), 30 - kTimerSlackMs);
}

// A wait of a minute, ended by the early wake asked for before it began,
// and one whose due time has passed: both come back at once.
TEST(WaitableTimerSecondWaiter, AnEarlyWakeOrADueTimePassedEndsTheWaitAtOnce) {
  const FakeClock clock(At(2018, 5, 9, 10, 0, 0, 2));
  WaitableTimerSecondWaiter waiter(clock);
  const auto start = std::chrono::steady_clock::now();
  waiter.WakeEarly();
  EXPECT_TRUE(waiter.WaitUntil(At(2018, 5, 9, 10, 1, 0)));
  EXPECT_TRUE(waiter.WaitUntil(At(2018, 5, 9, 9, 59, 0)));
  EXPECT_LT(ElapsedMs(start), 30000);
  waiter.Stop();
  EXPECT_FALSE(waiter.WaitUntil(At(2018, 5, 9, 10, 1, 0)));
}

}  // namespace
}  // namespace qom
